// Frames as PNG files, 8-bit palette images as the frames are, and single
// frames as lossless WebP too.
#pragma once

#include <filesystem>
#include <string>

#include "tools/output/atomic_file.h"
#include "tools/record/frame_layout.h"
#include "tools/record/frame_pattern.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {

// Throws ToolError unless `name` ends in ".png".
void require_png_name(const std::string& name);
// Throws ToolError unless `name` ends in ".png" or ".webp".
void require_picture_name(const std::string& name);

// Writes one frame to `path` through a temporary file, as a lossless WebP
// when the name ends in ".webp", otherwise as a PNG; throws ToolError.
void write_frame_picture(const std::filesystem::path& path, const DisplayFrame& frame, const FrameLayout& layout,
                     Overwrite overwrite = Overwrite::Refuse);

// Writes every frame of the recording, numbered by its retrace (from 1), as
// one set: nothing of it is in place until all of it is, and a failure
// leaves the folder as it was.
RecordingSummary write_png_frames(const FramePattern& pattern, const Recording& recording, const FrameLayout& layout,
                      Overwrite overwrite = Overwrite::Refuse);

}  // namespace relief::tool
