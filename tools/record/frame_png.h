// Frames as PNG files: 8-bit palette images at scale 1, RGB when scaled.
#pragma once

#include <filesystem>
#include <string>

#include "tools/record/frame_layout.h"
#include "tools/record/frame_pattern.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {

// Throws ToolError unless `name` ends in ".png".
void require_png_name(const std::string& name);

// Writes one frame to `path` through a temporary file; throws ToolError.
void write_frame_png(const std::filesystem::path& path, const Frame& frame, const FrameLayout& layout);

// Writes every frame of the recording, numbered by its retrace (from 1). On
// failure the frames written so far are removed again.
void write_png_frames(const FramePattern& pattern, const Recording& recording, const FrameLayout& layout);

}  // namespace relief::tool
