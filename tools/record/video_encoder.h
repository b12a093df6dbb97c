// The recording as a video: raw RGB frames piped to ffmpeg, which runs with
// an argument vector (no shell), at exactly 125875/1796 frames per second or
// at a common rate that sharing sites take. Frames are scaled as the GIF's
// are, to square pixels in the screen's 4:3 shape (320 x 240 per scale step)
// unless the shape is not kept; the scale is even, so every 2 x 2 block that
// 4:2:0 chroma shares lies within one source column.
#pragma once

#include <cstddef>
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

enum class VideoCodec { H264, H265, Vp9, Av1 };

// "h264", "h265", "vp9", "av1": as --codec names them.
const char* codec_name(VideoCodec codec);
// The codec a container gets when none is asked for: H.264 in .mp4 and .mkv, VP9 in .webm.
VideoCodec default_codec(VideoFormat format);
// Throws UsageError when `format` cannot hold `codec` (WebM holds VP9 and AV1 only) or `crf`
// is past the codec's scale (51 for H.264 and H.265, 63 for VP9 and AV1).
void check_video_coding(VideoFormat format, VideoCodec codec, std::optional<int> crf);

struct VideoShape {
  int scale = 2;  // even
  bool keep_aspect = true;
  std::optional<int> fps;  // nothing: the true rate, one video frame per retrace
  // The picture as large as fits in a frame of this size (even sides), instead of `scale`.
  std::optional<ImageSize> size;
  std::optional<VideoCodec> codec;  // nothing: the container's default
  std::optional<int> crf;           // nothing: the codec's default quality
  bool progress = true;             // a progress bar on a terminal

  FrameLayout layout() const;
};

// How many frames a video of `retraces` retraces has at `fps`: enough to last as long.
std::size_t video_frame_count(std::size_t retraces, std::optional<int> fps);
// The retrace on screen at the moment video frame `n` (from 0) starts.
std::size_t retrace_at_video_frame(std::size_t n, std::optional<int> fps);

// Starts ffmpeg, feeds it every frame and waits for it; writes through a
// temporary file. Throws ToolError, also when ffmpeg is missing or fails.
RecordingSummary write_video(const std::filesystem::path& path, VideoFormat format, const Recording& recording,
                             const VideoShape& shape, Overwrite overwrite = Overwrite::Refuse);

}  // namespace relief::tool
