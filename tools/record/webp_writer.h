// The recording as a looping, lossless animated WebP, and single pictures as
// lossless WebP. Frames keep their true times: WebP counts whole
// milliseconds, so each frame starts at its retrace's time rounded to the
// nearest millisecond, and the whole lasts as long as the intro, within half
// a millisecond. A frame that looks like the one showing lets it stay; the
// others cover just the rectangle that changed, where unchanged pixels show
// through.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "tools/image/png_writer.h"
#include "tools/output/atomic_file.h"
#include "tools/record/frame_layout.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {

// Milliseconds from the first retrace to the start of frame `i`, rounded to the nearest.
std::int64_t frame_start_ms(std::size_t i);

// Writes through a temporary file, or to standard output for "-"; `plays`
// times, 0 for ever. Throws ToolError.
RecordingSummary write_webp(const std::filesystem::path& path, const Recording& recording, const FrameLayout& layout,
                            Overwrite overwrite = Overwrite::Refuse, int plays = 0);

// Red, green, blue (3 x width x height bytes) as a lossless WebP file's bytes; throws ToolError.
std::vector<std::uint8_t> encode_lossless_webp(ImageSize size, std::span<const std::uint8_t> rgb);

}  // namespace relief::tool
