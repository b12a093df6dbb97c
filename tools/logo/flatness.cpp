// Measuring the shown part of a logo's heights.
#include "tools/logo/flatness.h"

#include <algorithm>

#include "platform/vga/screen_format.h"

namespace relief::tool {

std::optional<std::string> flatness(std::span<const std::uint8_t> pixels) {
  // Started at the opposite ends, so that the first row replaces both.
  int lowest = 255;
  int highest = 0;
  for (int y = 1; y < kScreenHeight; ++y) {
    // Skips column 0: row 1 covers bytes 321 to 639, which is 319 values. The span must hold all
    // 64,000 bytes, as subspan does not check.
    const auto row = pixels.subspan(static_cast<std::size_t>(y * kScreenWidth + 1), kScreenWidth - 1);
    const auto [low, high] = std::minmax_element(row.begin(), row.end());
    lowest = std::min<int>(lowest, *low);
    highest = std::max<int>(highest, *high);
  }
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

}  // namespace relief::tool
