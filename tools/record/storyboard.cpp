// Laying out and labelling the storyboard.
#include "tools/record/storyboard.h"

#include <cstring>

#include "intro/timeline.h"
#include "platform/text/font8x8.h"
#include "tools/base/tool_errors.h"

namespace relief::tool {

namespace {

constexpr StoryboardMoment sweep_frame(int k) { return {"sweep frame", k, sweepFrameRetrace(k)}; }
constexpr StoryboardMoment fade_step(int s) { return {"fade step", s, fadeStepRetrace(s)}; }
// Halfway between two turns of the fade (the levels move by one a step, over 63 levels).
constexpr int kLevelSteps = 63;
// 63 levels have no whole half, so it is rounded up to 32: from step 193 this gives 225.
constexpr int halfway_after(int step) { return step + (kLevelSteps + 1) / 2; }
constexpr std::array<std::uint8_t, 3> kBackground{32, 32, 32};
constexpr std::array<std::uint8_t, 3> kLabelColour{224, 224, 224};
constexpr std::uint8_t kTextIndex = 1;

}  // namespace

const std::array<StoryboardMoment, 2 * kStoryboardColumns>& storyboard_moments() {
  // The order is the layout: storyboard_cell puts entries 0 to 6 on the top row and 7 to 13 below.
  static constexpr std::array<StoryboardMoment, 2 * kStoryboardColumns> kMoments{
      sweep_frame(1),
      sweep_frame(13),
      sweep_frame(26),
      sweep_frame(43),
      sweep_frame(60),
      sweep_frame(72),
      sweep_frame(kSweepFrames),
      fade_step(halfway_after(0)),
      fade_step(kLevelSteps),
      fade_step(kLastFadeInStep),
      fade_step(halfway_after(kLastFadeInStep)),
      fade_step(kLastWhiteningStep),
      fade_step(halfway_after(kLastWhiteningStep)),
      fade_step(kFadeSteps),
  };
  return kMoments;
}

// `moment` counts from 0, row by row. With 320 x 240 pictures, moment 9 is column 2 of row 1: left
// 8 + 2 * 328 = 664, top 8 + 264 = 272.
CellOrigin storyboard_cell(std::size_t moment, const FrameLayout& layout) {
  const int column = static_cast<int>(moment) % kStoryboardColumns;
  const int row = static_cast<int>(moment) / kStoryboardColumns;
  return {kStoryboardGap + column * (layout.size().width + kStoryboardGap),
          kStoryboardGap + row * (layout.size().height + kStoryboardLabelHeight + kStoryboardGap)};
}

// One leading gap plus a trailing gap in every cell gives equal margins all round: 320 x 240
// pictures make a sheet of 2304 x 536.
ImageSize storyboard_size(const FrameLayout& layout) {
  return {kStoryboardGap + kStoryboardColumns * (layout.size().width + kStoryboardGap),
          kStoryboardGap + 2 * (layout.size().height + kStoryboardLabelHeight + kStoryboardGap)};
}

std::vector<std::uint8_t> compose_storyboard(const Recording& recording, const FrameLayout& layout) {
  // The moments are fixed retrace numbers, so the length must match exactly: a shorter run could
  // be indexed past its end, and in a longer one the labels might not fit the pictures.
  if (recording.frames.size() != kPacedRunRetraces) {
    throw ToolError("the storyboard needs the intro's full road: a paced sweep and the fade (" +
                    std::to_string(kPacedRunRetraces) + " retraces), but this run showed " +
                    std::to_string(recording.frames.size()));
  }
  const ImageSize size = storyboard_size(layout);
  const auto width = static_cast<std::size_t>(size.width);
  // One byte per pixel, zero where there is no text: draw_text marks glyph pixels with kTextIndex,
  // and the last loop colours those on the RGB sheet.
  std::vector<std::uint8_t> labels(width * static_cast<std::size_t>(size.height));
  std::vector<std::uint8_t> sheet(labels.size() * 3);
  for (std::size_t i = 0; i < labels.size(); ++i) std::memcpy(&sheet[3 * i], kBackground.data(), 3);
  const auto line_bytes = static_cast<std::size_t>(layout.size().width) * 3;
  const auto& moments = storyboard_moments();
  for (std::size_t m = 0; m < moments.size(); ++m) {
    const CellOrigin cell = storyboard_cell(m, layout);
    // Retraces count from 1, frames from 0.
    const std::vector<std::uint8_t> picture = layout.scale_rgb(*recording.frames[moments[m].retrace - 1]);
    // A sheet row is wider than a picture row, so the picture cannot be copied in one block.
    for (int row = 0; row < layout.size().height; ++row) {
      std::memcpy(&sheet[3 * (static_cast<std::size_t>(cell.top + row) * width + static_cast<std::size_t>(cell.left))],
                  &picture[static_cast<std::size_t>(row) * line_bytes], line_bytes);
    }
    const int label_top = cell.top + layout.size().height + (kStoryboardLabelHeight - kGlyphHeight) / 2;
    draw_text(labels, size.width, size.height, cell.left, label_top, moments[m].label(), kTextIndex);
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (labels[i] == kTextIndex) std::memcpy(&sheet[3 * i], kLabelColour.data(), 3);
  }
  return sheet;
}

}  // namespace relief::tool
