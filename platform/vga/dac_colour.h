// The DAC's 6-bit levels and a display's 8-bit channels, both ways: the one
// place every host and the tool convert between them.
#pragma once

#include <cstdint>

namespace relief {

// How a 6-bit level looks on an 8-bit display: 0 stays 0, 63 becomes 255,
// and the steps between are rounded to the nearest.
constexpr std::uint8_t dac_level_to_8bit(std::uint8_t level) {
  return static_cast<std::uint8_t>(((level & 0x3F) * 255 + 31) / 63);
}

// An 8-bit channel as the nearest of the DAC's 6-bit levels.
constexpr std::uint8_t dac_level_from_8bit(std::uint8_t channel) {
  return static_cast<std::uint8_t>((channel * 63 + 127) / 255);
}

}  // namespace relief
