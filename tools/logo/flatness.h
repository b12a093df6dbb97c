// Whether the sweep can show anything of a logo: it lights the picture by
// the differences between neighbouring heights, so a logo of one value, or of
// values a few apart, shows only the spot of light and no shapes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace relief::tool {

// Heights fewer than this apart move the light by too few pixels to see.
inline constexpr int kLeastVisibleContrast = 8;

// The sweep moves its light by the steps between neighbouring heights: a logo
// whose values span less than a quarter of the entries, or whose slopes climb
// less than 2 levels a pixel, shows little more than the light's spot.
inline constexpr int kLeastClearRange = 64;
inline constexpr int kLeastClearSlope = 2;

// Of the 320 x 200 values, the part the screen shows (from row 1 and column
// 1 on). Says why the logo is flat, if it is.
std::optional<std::string> flatness(std::span<const std::uint8_t> pixels);

// Says why the sweep will show little of a logo that is not flat, if it will.
std::optional<std::string> faint_relief(std::span<const std::uint8_t> pixels);

}  // namespace relief::tool
