// Runs the intro headless and keeps every frame the display showed, one per
// retrace start, with the speed rating that the run went by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/vga/screen_format.h"
#include "tools/cli/intro_run.h"
#include "tools/record/frame.h"

namespace relief::tool {

struct Recording {
  // Frame i is what retrace first_retrace + i showed; identical neighbours share one frame.
  std::vector<FramePtr> frames;
  std::int16_t speed_rating = 0;
  std::uint64_t first_retrace = 1;
};

// Retraces `first` to `last` of `recording` (from 1, both shown, `first` no
// later than `last`); throws ToolError naming --from or --to when the run
// showed fewer.
Recording retraces_of(Recording recording, std::uint64_t first, std::uint64_t last);

// What a writer put out, for the line record ends with.
struct RecordingSummary {
  std::uint64_t bytes = 0;
  std::size_t frames = 0;  // images, files or video frames
};

// True frame time: 800 x 449 dots of the 25.175 MHz dot clock.
inline constexpr std::int64_t kFrameRateNumerator = 125'875;
inline constexpr std::int64_t kFrameRateDenominator = 1'796;

// Throws ToolError when the folder cannot be opened, IntroReportError when the
// run ends in the run-time's error report (whose text goes to standard error).
Recording record_intro(const IntroRun& run);

// A pair held in memory, for a run that touches no folder: the pixels as
// "logo.bin", the levels (any length, as the file may be) as "logo.pal".
MemoryFolder logo_in_memory(std::span<const std::uint8_t, kScreenBytes> pixels, std::span<const std::uint8_t> levels);

// The speed rating that the intro's own probe measures on a PC of these
// costs, run headless on a blank logo held in memory.
std::int16_t probed_rating(const AccessCosts& costs);

}  // namespace relief::tool
