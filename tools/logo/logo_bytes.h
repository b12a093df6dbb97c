// The bytes of the intro's two input files, apart from writing them: what
// relief-tool writes to a folder and the page's maker hands to the intro.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/vga/screen_format.h"

namespace relief::tool {

// 8-bit channel values to the DAC's 6-bit levels, rounded to the nearest.
DacLevels dac_levels_from_colours(std::span<const std::uint8_t, kPaletteBytes> colours);

// "logo.bin": a memory image of the 64,000 pixels, saved from A000:0000,
// the screen, as a program that saved its picture would have it.
std::vector<std::uint8_t> logo_bin_bytes(std::span<const std::uint8_t> pixels);

}  // namespace relief::tool
