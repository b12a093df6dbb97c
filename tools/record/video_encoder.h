// The recording as a video: raw RGB frames piped to ffmpeg, which runs with
// an argument vector (no shell) at exactly 125875/1796 frames per second.
// Frames are scaled by an even whole number with nearest-neighbour, so every
// 2 x 2 block that 4:2:0 chroma shares is one source pixel; the 4:3 shape is
// stored as the stream's sample aspect ratio (5:6) rather than by resampling
// rows, so nothing is smeared.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "tools/output/atomic_file.h"
#include "tools/record/frame_layout.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {

enum class VideoFormat { Mp4, WebM, Matroska };

// The format that a file name's extension asks for (".mp4", ".webm", ".mkv").
std::optional<VideoFormat> video_format_for(const std::filesystem::path& path);

// Starts ffmpeg, feeds it every frame and waits for it; writes through a
// temporary file. `scale` must be even. Throws ToolError, also when ffmpeg is
// missing or fails.
void write_video(const std::filesystem::path& path, VideoFormat format, const Recording& recording, int scale,
                 bool keep_aspect, Overwrite overwrite = Overwrite::Refuse);

}  // namespace relief::tool
