// Measuring the shown part of a logo's heights.
#include "tools/logo/flatness.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/vga/screen_format.h"

namespace relief::tool {

namespace {

// Judges how much the sweep can show of a logo by measuring its heights. Both public functions
// take the range of the shown values; flatness stops there, while faint_relief asks for a wider
// range and then looks at the usual slope between neighbours. Each returns its reason as a clause
// for the caller to finish a sentence with, or nothing when the logo passes. The rows are cut out
// by position, so the span must hold the whole screen.
struct Range {
  // The ends start crossed, so that the first row measured replaces both.
  int lowest = 255;
  int highest = 0;
};

Range shown_range(std::span<const std::uint8_t> pixels) {
  Range range;
  for (int y = 1; y < kScreenHeight; ++y) {
    // Leaves out column 0: row 1 gives the 319 values from index 321 on.
    const auto row = pixels.subspan(static_cast<std::size_t>(y * kScreenWidth + 1), kScreenWidth - 1);
    const auto [low, high] = std::minmax_element(row.begin(), row.end());
    range.lowest = std::min<int>(range.lowest, *low);
    range.highest = std::max<int>(range.highest, *high);
  }
  return range;
}

// The step that nine in ten of the shown pixels' steps to their right and
// lower neighbours stay within, of those that step at all.
int usual_slope(std::span<const std::uint8_t> pixels) {
  std::array<std::size_t, 256> steps{};
  std::size_t stepping = 0;
  // Stops before the last row and column: there the lower neighbour would lie past the end, and
  // the right one would be the next row's first pixel.
  for (int y = 1; y < kScreenHeight - 1; ++y) {
    for (int x = 1; x < kScreenWidth - 1; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kScreenWidth + x);
      const int step = std::max(std::abs(pixels[i + 1] - pixels[i]), std::abs(pixels[i + kScreenWidth] - pixels[i]));
      // Level ground is not counted, or a large plain background would hide how steep the shapes
      // are.
      if (step == 0) continue;
      ++steps[static_cast<std::size_t>(step)];
      ++stepping;
    }
  }
  std::size_t within = 0;
  for (std::size_t step = 1; step < steps.size(); ++step) {
    within += steps[step];
    // Nine tenths in whole numbers: of 50 stepping pixels, 45 must be within. With none stepping,
    // 0 >= 0 holds at once and the answer is 1.
    if (within * 10 >= stepping * 9) return static_cast<int>(step);
  }
  return 0;
}

}  // namespace

std::optional<std::string> flatness(std::span<const std::uint8_t> pixels) {
  const auto [lowest, highest] = shown_range(pixels);
  if (lowest == highest) {
    return "every shown pixel is value " + std::to_string(lowest) +
           ", so the sweep shows only its spot of light and the logo is one colour";
  }
  // Values 100 to 107 are 7 apart and count as flat; 100 to 108 pass.
  if (highest - lowest < kLeastVisibleContrast) {
    return "its values lie within " + std::to_string(lowest) + " to " + std::to_string(highest) +
           ", too close for the sweep to show its shapes (they need " + std::to_string(kLeastVisibleContrast) +
           " or more apart)";
  }
  return std::nullopt;
}

std::optional<std::string> faint_relief(std::span<const std::uint8_t> pixels) {
  const auto [lowest, highest] = shown_range(pixels);
  if (highest - lowest < kLeastClearRange) {
    return "its values span only " + std::to_string(lowest) + " to " + std::to_string(highest) +
           ", under a quarter of the palette's 256 entries, so its slopes move the light too little to see well "
           "(a picture of stronger contrast gives more)";
  }
  const int slope = usual_slope(pixels);
  // Only a slope of 1 comes in here, which is why the text can say "level" in the singular.
  if (slope < kLeastClearSlope) {
    return "its slopes are gentle, nine in ten climbing " + std::to_string(slope) + " level a pixel or less, under " +
           std::to_string(kLeastClearSlope) +
           ", so the light barely moves over them and the sweep shows mostly its own spot";
  }
  return std::nullopt;
}

}  // namespace relief::tool
