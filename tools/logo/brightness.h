// What "brightness" means throughout the converter: Rec. 601 luma of the
// stored (gamma-encoded) channel values, Y' = 0.299 R + 0.587 G + 0.114 B.
#pragma once

#include <cstdint>

#include "tools/image/picture.h"

namespace relief::tool {

// In thousandths, so that comparisons stay exact: 0 to 255,000 for 8-bit
// channels, 0 to 63,000 for 6-bit levels.
constexpr int weighted_brightness(int red, int green, int blue) { return 299 * red + 587 * green + 114 * blue; }

// 0 to 255; a grey pixel's brightness is its grey value.
constexpr std::uint8_t brightness(RgbPixel pixel) {
  return static_cast<std::uint8_t>((weighted_brightness(red_of(pixel), green_of(pixel), blue_of(pixel)) + 500) / 1000);
}

}  // namespace relief::tool
