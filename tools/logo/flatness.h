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

// Of the 320 x 200 values, the part the screen shows (from row 1 and column
// 1 on). Says why the logo is flat, if it is.
std::optional<std::string> flatness(std::span<const std::uint8_t> pixels);

}  // namespace relief::tool
