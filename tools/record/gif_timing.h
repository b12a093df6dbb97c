// When each GIF frame shows, and for how long. GIF delays are whole
// centiseconds and browsers stretch delays under 2 cs to 10 cs, while the
// intro shows a frame every 1.4268 cs. So frames start at the running total
// of true frame times rounded to whole centiseconds, every GIF frame lasts at
// least 2 cs, and a frame that would start less than 2 cs after the one before
// takes that one's place. A frame that looks like the one showing just lets it
// stay. The GIF lasts as long as the intro, within 1 cs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/record/frame.h"

namespace relief::tool {

inline constexpr int kShortestGifDelayCs = 2;

struct GifSlot {
  std::size_t frame;  // index into the recording's frames
  int delay_cs;
};

// Centiseconds from the first retrace to the start of frame `i`, rounded to the nearest.
std::int64_t frame_start_cs(std::size_t i);

std::vector<GifSlot> plan_gif_slots(std::span<const FramePtr> frames);

}  // namespace relief::tool
