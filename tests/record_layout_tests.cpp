// Frame scaling and the GIF schedule: pure functions, checked over their whole range.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tools/cli/tool_support.h"
#include "tools/record/frame_layout.h"
#include "tools/record/frame_pattern.h"
#include "tools/record/gif_timing.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {
namespace {

// One retrace in hundredths of a second, the unit of GIF delays. The leading 100.0 keeps the
// division in floating point; at about 70.086 retraces a second the result is about 1.427.
constexpr double kFrameCs = 100.0 * kFrameRateDenominator / kFrameRateNumerator;

// Every pixel its own index and each index its own colour, so a misplaced pixel shows.
Frame numbered_frame() {
  Frame frame;
  // Neighbours in a row differ by 7 and neighbours in a column by 320 * 7 + 1, which is 193 in a
  // byte. Without the i / 320 term that step would be 192, and rows four apart would be identical
  // because 4 * 192 is a multiple of 256.
  for (std::size_t i = 0; i < kScreenBytes; ++i) frame.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  // An entry's red byte is 39 * entry + 5 modulo 256; 39 is odd, so no two of the 256 entries
  // share it.
  for (std::size_t i = 0; i < kPaletteBytes; ++i) frame.colours[i] = static_cast<std::uint8_t>(i * 13 + 5);
  return frame;
}

TEST(FrameLayout, SizesFollowScaleAndAspect) {
  for (int scale = 1; scale <= kLargestScale; ++scale) {
    EXPECT_EQ(FrameLayout(scale, true).size().width, 320 * scale);
    EXPECT_EQ(FrameLayout(scale, true).size().height, 240 * scale);
    EXPECT_EQ(FrameLayout(scale, false).size().width, 320 * scale);
    EXPECT_EQ(FrameLayout(scale, false).size().height, 200 * scale);
  }
}

TEST(FrameLayout, RowsRepeatEvenlyInOrderAndEveryRowShows) {
  for (int scale = 1; scale <= kLargestScale; ++scale) {
    for (bool aspect : {true, false}) {
      const FrameLayout layout(scale, aspect);
      std::map<int, int> repeats;
      for (int row = 0; row < layout.size().height; ++row) {
        if (row > 0) {
          ASSERT_GE(layout.source_row(row), layout.source_row(row - 1));
        }
        ++repeats[layout.source_row(row)];
      }
      ASSERT_EQ(repeats.size(), 200u) << scale;
      const double mean = aspect ? 1.2 * scale : scale;
      for (const auto& [row, count] : repeats) {
        // A count has to be one of the whole numbers around the mean: 1 or 2 at scale 1, where the
        // mean is 1.2. When the mean is itself whole, as it is without aspect, less than 1 away
        // means equal.
        EXPECT_LT(std::abs(count - mean), 1.0) << "scale " << scale << " row " << row;
      }
    }
  }
  // At scale 1 one row in five shows twice; at scale 5 every row shows 6 times.
  const FrameLayout one(1, true);
  EXPECT_EQ(one.source_row(0), 0);
  // These rows fit sampling at the middle of the output row: 2.5 * 5 / 6 is 2.08, so row 2 shows
  // source row 2, where its top edge, 2 * 5 / 6, would give 1.
  EXPECT_EQ(one.source_row(2), 2);
  EXPECT_EQ(one.source_row(3), 2);
  EXPECT_EQ(one.source_row(5), 4);
  const FrameLayout five(5, true);
  for (int row = 0; row < five.size().height; ++row) EXPECT_EQ(five.source_row(row), row / 6);
}

TEST(FrameLayout, EveryOutputPixelIsItsSourcePixelExactly) {
  const Frame frame = numbered_frame();
  for (auto [scale, aspect] : {std::pair{1, true}, {1, false}, {2, true}, {3, true}, {4, false}}) {
    const FrameLayout layout(scale, aspect);
    const auto indices = layout.scale_indices(frame);
    const auto rgb = layout.scale_rgb(frame);
    const auto width = static_cast<std::size_t>(layout.size().width);
    for (int row = 0; row < layout.size().height; ++row) {
      for (int column = 0; column < layout.size().width; ++column) {
        const std::size_t at = static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column);
        const std::uint8_t source =
            frame.pixels[static_cast<std::size_t>(layout.source_row(row) * 320 + column / scale)];
        ASSERT_EQ(indices[at], source) << scale << " " << row << " " << column;
        for (std::size_t channel = 0; channel < 3; ++channel) {
          ASSERT_EQ(rgb[3 * at + channel], frame.colours[3 * std::size_t{source} + channel]);
        }
      }
    }
  }
}

TEST(FrameLayout, OutputRectCoversExactlyTheRowsAndColumnsOfItsSource) {
  const FrameLayout layout(3, true);
  // The four numbers are left, top, right and bottom in source pixels, the last two exclusive:
  // columns 10 to 20 become 11 * 3 = 33 output columns from 30 on.
  const OutputRect rect = layout.output_rect({10, 7, 21, 12});
  EXPECT_EQ(rect.left, 30);
  EXPECT_EQ(rect.width, 33);
  EXPECT_EQ(layout.source_row(rect.top), 7);
  EXPECT_NE(layout.source_row(rect.top - 1), 7);
  EXPECT_EQ(layout.source_row(rect.top + rect.height - 1), 11);
  EXPECT_EQ(layout.source_row(rect.top + rect.height), 12);
  const OutputRect whole = layout.output_rect({0, 0, 320, 200});
  EXPECT_EQ(whole.top, 0);
  EXPECT_EQ(whole.height, 720);
}

TEST(FramePattern, NumbersFramesAndRejectsWhatPrintfWouldMisread) {
  struct Case {
    const char* pattern;
    const char* name_for_7;
  };
  for (const Case& c : {Case{"f/%04d.png", "f/0007.png"}, Case{"%d.png", "7.png"}, Case{"a%3d.png", "a  7.png"},
                        Case{"100%%-%02d.png", "100%-07.png"}}) {
    const auto pattern = FramePattern::parse(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(pattern->name_for(7), c.name_for_7);
  }
  EXPECT_EQ(FramePattern::parse("f/%04d.png")->name_for(12345), "f/12345.png");
  // A name without a number is not an error but an empty result; %% is a literal percent sign and
  // does not count as one.
  EXPECT_FALSE(FramePattern::parse("plain.png"));
  EXPECT_FALSE(FramePattern::parse("100%%.png"));
  for (const char* bad : {"%s.png", "%d%d.png", "%x.png", "%.png", "%010d.png", "%-4d.png", "end%"}) {
    EXPECT_THROW(FramePattern::parse(bad), ToolError) << bad;
  }
}

// N frames, each different from the one before unless `same(i)`.
std::vector<FramePtr> frames_where(std::size_t count, const std::function<bool(std::size_t)>& same) {
  std::vector<FramePtr> frames;
  std::uint8_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i == 0 || !same(i)) {
      auto frame = std::make_shared<Frame>();
      // The value wraps after 255, so frames 256 changes apart are equal, but neighbours still
      // differ.
      frame->pixels.fill(++value);
      frame->colours.fill(value);
      frames.push_back(frame);
    } else {
      frames.push_back(std::make_shared<Frame>(*frames.back()));  // equal, but not shared
    }
  }
  return frames;
}

// The schedule's promises, for any run.
void expect_faithful_schedule(const std::vector<FramePtr>& frames) {
  const std::vector<GifSlot> plan = plan_gif_slots(frames);
  ASSERT_FALSE(plan.empty());
  std::int64_t total_cs = 0;
  for (std::size_t k = 0; k < plan.size(); ++k) {
    EXPECT_GE(plan[k].delay_cs, kShortestGifDelayCs) << k;
    if (k > 0) {
      EXPECT_GT(plan[k].frame, plan[k - 1].frame);
    }
    // Each retrace's moment (its middle) shows that retrace's picture or a neighbour's.
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const double middle_cs = (static_cast<double>(i) + 0.5) * kFrameCs;
      // total_cs is still the start of slot k here, and the slot ends just before the next one
      // starts. Retrace 1 has its middle at 2.14, so after a first slot of 2 it belongs to the
      // second.
      if (middle_cs < static_cast<double>(total_cs) || middle_cs >= static_cast<double>(total_cs + plan[k].delay_cs)) {
        continue;
      }
      const Frame& shown = *frames[plan[k].frame];
      // A delay of 2 is longer than a retrace, so a run that changes every time must lose
      // pictures. Comparing contents rather than indices lets an equal copy pass.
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
    // Two retraces last 2.85, so the delay is 3; fifty give 71.
    EXPECT_EQ(plan[0].delay_cs, std::max<std::int64_t>(2, frame_start_cs(count)));
  }
  // A change after a long hold starts on time.
  const auto frames = frames_where(100, [](std::size_t i) { return i != 60; });
  const auto plan = plan_gif_slots(frames);
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[1].frame, 60u);
  // 60 * 1.4268 is 85.6, so the change comes at 86.
  EXPECT_EQ(plan[0].delay_cs, frame_start_cs(60));
  expect_faithful_schedule(frames);
}

TEST(GifTiming, MixedChangesAndHolds) {
  for (std::size_t period : {2u, 3u, 5u}) {
    // With period 5 this changes on every fifth frame and holds for the four between; the next
    // line is the reverse, a repeat on every fifth frame.
    expect_faithful_schedule(frames_where(412, [period](std::size_t i) { return i % period != 0; }));
    expect_faithful_schedule(frames_where(412, [period](std::size_t i) { return i % period == 0; }));
  }
}

TEST(GifTiming, FrameStartsAreTheRoundedRunningTotal) {
  for (std::size_t i : {0u, 1u, 2u, 3u, 7u, 412u, 100000u}) {
    // Rounding each retrace on its own would make retrace 7 start at 7; the rounded total of 9.99
    // gives 10, and the error never grows past half a unit.
    EXPECT_EQ(frame_start_cs(i), std::llround(static_cast<double>(i) * kFrameCs)) << i;
  }
}

}  // namespace
}  // namespace relief::tool
