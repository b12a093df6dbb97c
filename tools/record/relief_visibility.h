// How much of a logo the sweep shows as relief: the intro is run on the pair
// and on the same palette over a flat picture, and of the logo's bright
// pixels that the light reaches in sweep frames 20 to 60, the share whose
// colour differs visibly (by 8 or more of 255 in a channel, two DAC levels)
// is counted. convert and info report it; the bench measures with it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/vga/dac_colour.h"
#include "platform/vga/screen_format.h"

namespace relief::tool {

inline constexpr int kFirstMeasuredSweepFrame = 20;
inline constexpr int kLastMeasuredSweepFrame = 60;

// The pixels brighter than the middle of the logo's range of values.
std::vector<bool> bright_pixels(std::span<const std::uint8_t, kScreenBytes> pixels);

// 0 to 1: of the `bright` pixels that the light reaches, the share the sweep
// shades visibly. Runs the intro twice, headless, in memory.
double relief_visibility(std::span<const std::uint8_t, kScreenBytes> pixels,
                         std::span<const std::uint8_t, kDacLevels> levels, const std::vector<bool>& bright);

// The figure for the user, of the logo's own bright pixels: "relief
// visibility: 34% (of ...)".
std::string relief_visibility_line(std::span<const std::uint8_t, kScreenBytes> pixels,
                                   std::span<const std::uint8_t, kDacLevels> levels);

}  // namespace relief::tool
