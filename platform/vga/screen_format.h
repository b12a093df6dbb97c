// Mode 13's picture and the DAC's colour registers as bytes: the one place the
// adapter, the hosts and the tools take their sizes from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace relief {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kScreenBytes = kScreenWidth * kScreenHeight;
// The screen in square pixels as a 4:3 monitor shows it: 320 x 240.
inline constexpr int kFourByThreeHeight = kScreenWidth * 3 / 4;
inline constexpr std::size_t kDacEntries = 256;
inline constexpr std::size_t kDacLevels = kDacEntries * 3;

// A palette as a picture file holds it: 256 colours of 8-bit red, green, blue.
inline constexpr std::size_t kPaletteBytes = kDacEntries * 3;

using DacLevels = std::array<std::uint8_t, kDacLevels>;  // 6-bit levels, entry 0 red first

}  // namespace relief
