// A contact sheet of the intro's telling moments: seven frames of the sweep
// on the top row, seven steps of the fade below, each labelled in the 8 x 8
// font. The moments are those of the infinitely fast machine, where sweep
// frame k is retrace k and fade step s is retrace 93 + s.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/image/png_writer.h"
#include "tools/record/frame_layout.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {

struct StoryboardMoment {
  const char* phase;  // "sweep frame" or "fade step"
  int number;
  std::size_t retrace;  // 1 for the first

  std::string label() const { return std::string(phase) + " " + std::to_string(number); }
};

inline constexpr int kStoryboardColumns = 7;
inline constexpr int kStoryboardGap = 8;
inline constexpr int kStoryboardLabelHeight = 16;  // the label's 8 rows, centred

// Sweep frames 1, 13, 26, 43, 60, 72, 93 (light in, crossing, at the right turn,
// back, gone); fade steps 32, 63, 193 (halfway up, logo reached, end of the hold),
// 225, 256 (halfway to white, white), 288, 319 (halfway down, black).
const std::array<StoryboardMoment, 2 * kStoryboardColumns>& storyboard_moments();

// Where a moment's picture sits on the sheet; its label is the strip below it.
struct CellOrigin {
  int left;
  int top;
};
CellOrigin storyboard_cell(std::size_t moment, const FrameLayout& layout);
ImageSize storyboard_size(const FrameLayout& layout);

// The sheet as red, green, blue; throws ToolError unless the run took the fast machine's road.
std::vector<std::uint8_t> compose_storyboard(const Recording& recording, const FrameLayout& layout);

}  // namespace relief::tool
