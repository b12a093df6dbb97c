// How a 6-bit DAC level looks on an 8-bit display: 0 stays 0, 63 becomes 255,
// and the steps between are rounded to the nearest.
#pragma once

#include <cstdint>

namespace relief {

constexpr std::uint8_t dac_level_to_8bit(std::uint8_t level) {
  return static_cast<std::uint8_t>(((level & 0x3F) * 255 + 31) / 63);
}

}  // namespace relief
