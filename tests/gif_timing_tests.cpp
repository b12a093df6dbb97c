// The GIF schedule: each retrace shows its picture or a neighbour's, and the
// whole lasts as long as the run.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "tools/record/gif_timing.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {
namespace {

// Builds runs of frames with chosen repeats, lets plan_gif_slots turn them into slots of a frame
// and a delay, and plays the slots back on paper against the retraces. The constant is the length
// of one retrace in hundredths of a second, kept unrounded so that it can serve as the exact
// clock. Most tests go through expect_faithful_schedule; the ones on holds also pin the exact
// slots.
constexpr double kFrameCs = 100.0 * kFrameRateDenominator / kFrameRateNumerator;

// N frames, each different from the one before unless `same(i)`.
std::vector<FramePtr> frames_where(std::size_t count, const std::function<bool(std::size_t)>& same) {
  std::vector<FramePtr> frames;
  std::uint8_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // Frame 0 has nothing before it to repeat, so it is new even when `same` is true for every
    // index.
    if (i == 0 || !same(i)) {
      auto frame = std::make_shared<DisplayFrame>();
      // The byte wraps: the 255th new frame is filled with 255, the 256th with 0. Neighbours still
      // differ, which is what the schedule depends on.
      frame->pixels.fill(++value);
      frame->colours.fill(value);
      frames.push_back(frame);
    } else {
      // A plan that compared pointers would take this copy for a change, and the hold tests would
      // then get more than one slot.
      frames.push_back(std::make_shared<DisplayFrame>(*frames.back()));  // equal, but not shared
    }
  }
  return frames;
}

// The schedule's promises, for any run.
void expect_faithful_schedule(const std::vector<FramePtr>& frames) {
  const std::vector<GifSlot> plan = plan_gif_slots(frames);
  ASSERT_FALSE(plan.empty());
  // While slot k is looked at, this is the moment it starts; its own delay is added at the end of
  // the loop.
  std::int64_t total_cs = 0;
  for (std::size_t k = 0; k < plan.size(); ++k) {
    EXPECT_GE(plan[k].delay_cs, kShortestGifDelayCs) << k;
    if (k > 0) {
      // Strictly rising, so the plan may skip frames but not repeat one or go back.
      EXPECT_GT(plan[k].frame, plan[k - 1].frame);
    }
    // Each retrace's moment (its middle) shows that retrace's picture or a neighbour's.
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const double middle_cs = (static_cast<double>(i) + 0.5) * kFrameCs;
      // The slot includes its start but not its end, so a middle that falls on a border belongs to
      // the later slot and is not judged twice.
      if (middle_cs < static_cast<double>(total_cs) || middle_cs >= static_cast<double>(total_cs + plan[k].delay_cs)) {
        continue;
      }
      const DisplayFrame& shown = *frames[plan[k].frame];
      // The frames are compared by content, and the index tests come first to keep the first and
      // last retrace inside the vector.
      const bool near = (i > 0 && *frames[i - 1] == shown) || *frames[i] == shown ||
                        (i + 1 < frames.size() && *frames[i + 1] == shown);
      EXPECT_TRUE(near) << "retrace " << i << " shows frame " << plan[k].frame;
    }
    total_cs += plan[k].delay_cs;
  }
  EXPECT_LE(std::abs(static_cast<double>(total_cs) - static_cast<double>(frames.size()) * kFrameCs), 1.0)
      << frames.size() << " frames";
}

TEST(GifTiming, EveryFrameDifferent) {
  for (std::size_t count : {1u, 2u, 3u, 4u, 5u, 7u, 93u, 319u, 412u, 1000u}) {
    expect_faithful_schedule(frames_where(count, [](std::size_t) { return false; }));
  }
}

TEST(GifTiming, HoldsBecomeOneLongFrame) {
  for (std::size_t count : {2u, 50u, 412u}) {
    const auto frames = frames_where(count, [](std::size_t) { return true; });
    const auto plan = plan_gif_slots(frames);
    ASSERT_EQ(plan.size(), 1u);
    // With no change after frame 0, the single slot lasts until the run ends, which is where frame
    // `count` would start.
    EXPECT_EQ(plan[0].delay_cs, std::max<std::int64_t>(2, frame_start_cs(count)));
  }
  // A change after a long hold starts on time.
  const auto frames = frames_where(100, [](std::size_t i) { return i != 60; });
  const auto plan = plan_gif_slots(frames);
  // Frame 0 and frame 60 are the two new pictures, so frames 1 to 59 and 61 to 99 must not open
  // slots.
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[1].frame, 60u);
  EXPECT_EQ(plan[0].delay_cs, frame_start_cs(60));
  expect_faithful_schedule(frames);
}

TEST(GifTiming, MixedChangesAndHolds) {
  for (std::size_t period : {2u, 3u, 5u}) {
    // With period 3 this run changes at 0, 3, 6 and so on; the next one holds there instead and
    // changes at 1, 2, 4, 5.
    expect_faithful_schedule(frames_where(412, [period](std::size_t i) { return i % period != 0; }));
    expect_faithful_schedule(frames_where(412, [period](std::size_t i) { return i % period == 0; }));
  }
}

TEST(GifTiming, FrameStartsAreTheRoundedRunningTotal) {
  for (std::size_t i : {0u, 1u, 2u, 3u, 7u, 412u, 100000u}) {
    // The product is rounded once. Adding up rounded frame lengths would drift, and index 100,000
    // would show it.
    EXPECT_EQ(frame_start_cs(i), std::llround(static_cast<double>(i) * kFrameCs)) << i;
  }
}

}  // namespace
}  // namespace relief::tool
