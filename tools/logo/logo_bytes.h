// The bytes of the intro's two input files, made apart from writing them:
// "logo.bin" (a memory image of the 64,000 pixels) and "logo.pal" (256
// entries of 6-bit red, green, blue). The file writer and the page's logo
// maker both take them from here.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/vga/screen_format.h"

namespace relief::tool {

struct LogoPairBytes {
  std::vector<std::uint8_t> picture;  // logo.bin
  DacLevels palette{};                // logo.pal
};

// 8-bit channel values to the DAC's 6-bit levels, rounded to the nearest.
DacLevels dac_levels_from_colours(std::span<const std::uint8_t, kPaletteBytes> colours);

// The pair for 64,000 pixels, row by row, and 768 levels.
LogoPairBytes logo_pair_bytes(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t, kDacLevels> levels);

}  // namespace relief::tool
