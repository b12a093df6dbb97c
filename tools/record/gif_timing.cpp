// Scheduling GIF frames.
#include "tools/record/gif_timing.h"

#include <algorithm>

#include "tools/record/intro_capture.h"

namespace relief::tool {

// Turns a recording's frames into GIF images with whole-centisecond delays. One pass opens slots
// or swaps their pictures, comparing each frame with the newest slot's. A second takes delays from
// the gaps between rounded start times, so rounding errors don't add up, and the tail is then
// adjusted.
std::int64_t frame_start_cs(std::size_t i) {
  const auto twice_cs = 2 * 100 * static_cast<std::int64_t>(i) * kFrameRateDenominator;
  return (twice_cs + kFrameRateNumerator) / (2 * kFrameRateNumerator);
}

namespace {

struct Slot {
  std::size_t frame;
  std::int64_t start_cs;
};

bool same_picture(const FramePtr& a, const FramePtr& b) { return a == b || looks_the_same(*a, *b); }

}  // namespace

std::vector<GifSlot> plan_gif_slots(std::span<const FramePtr> frames) {
  std::vector<Slot> slots;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (slots.empty()) {
      slots.push_back({i, 0});
    } else if (same_picture(frames[i], frames[slots.back().frame])) {
      continue;
    } else if (frame_start_cs(i) - slots.back().start_cs < kShortestGifDelayCs) {
      // The slot keeps its start: if frames 0 to 2 all differ and start at 0, 1 and 3, frame 1
      // takes over the slot at 0 and frame 2 opens one at 3.
      slots.back().frame = i;
    } else {
      slots.push_back({i, frame_start_cs(i)});
    }
  }
  std::vector<GifSlot> plan;
  const std::int64_t end_cs = frame_start_cs(frames.size());
  for (std::size_t k = 0; k < slots.size(); ++k) {
    const std::int64_t next_cs = k + 1 < slots.size() ? slots[k + 1].start_cs : end_cs;
    plan.push_back({slots[k].frame, static_cast<int>(next_cs - slots[k].start_cs)});
  }
  // The last frame may have started within 2 cs of the end: it starts a
  // centisecond earlier, or takes the place of the one before.
  if (!plan.empty() && plan.back().delay_cs < kShortestGifDelayCs) {
    if (plan.size() == 1) {
      plan.back().delay_cs = kShortestGifDelayCs;
    } else if (GifSlot& before = plan[plan.size() - 2]; before.delay_cs > kShortestGifDelayCs) {
      // One is enough, because a frame lasts over 1 cs and the final delay is thus at least 1: 3
      // and 1 become 2 and 2.
      --before.delay_cs;
      ++plan.back().delay_cs;
    } else {
      before = {plan.back().frame, before.delay_cs + plan.back().delay_cs};
      plan.pop_back();
    }
  }
  return plan;
}

}  // namespace relief::tool
