// Frames as PNG files, 8-bit palette images as the frames are, and single
// frames as lossless WebP too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "tools/output/atomic_file.h"
#include "tools/record/frame_layout.h"
#include "tools/record/frame_pattern.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {

// Throws ToolError unless `name` ends in ".png" or ".webp".
void require_picture_name(const std::string& name);

enum class PictureFormat { Png, Webp };

// A lossless WebP for a name ending in ".webp", otherwise a PNG.
PictureFormat picture_format_for(const std::filesystem::path& path);

// Writes one frame to `path` through a temporary file (or to standard output
// for "-") as `format`; returns its size. Throws ToolError.
std::uint64_t write_frame_picture(const std::filesystem::path& path, const DisplayFrame& frame, const FrameLayout& layout,
                                  Overwrite overwrite, PictureFormat format);

// Writes every frame of the recording, numbered by its retrace (from 1), as
// one set: nothing of it is in place until all of it is, and a failure
// leaves the folder as it was.
RecordingSummary write_png_frames(const FramePattern& pattern, const Recording& recording, const FrameLayout& layout,
                                  Overwrite overwrite = Overwrite::Refuse);

}  // namespace relief::tool
