// Ramp palettes: a smooth gradient through a list of colours, written as
// "black,#203060,#c08040,white". Each colour may name the entry it sits at
// ("#a05c2c@150"); colours without one are spread evenly between their
// neighbours, the first at entry 0 and the last at entry 255.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vga/screen_format.h"
#include "tools/image/picture.h"

namespace relief::tool {

// Night blue, copper, sand, white: every channel rises along it, so the
// brightness climbs at every entry.
inline constexpr std::string_view kDefaultRamp = "black,#102050,#a06050,#f0c090,white";

// The palette's last entry, where a ramp ends.
inline constexpr int kLastEntry = static_cast<int>(kDacEntries) - 1;

struct RampStop {
  std::string text;  // as the user wrote it, for messages
  std::uint8_t red, green, blue;
  double entry;
};

// Colours are names (black, white, grey, red, green, blue, yellow, cyan,
// magenta), #rgb or #rrggbb. Throws ToolError naming the first bad part.
std::vector<RampStop> parse_ramp(std::string_view text);

// One colour as a ramp names it: black, #a05c2c, #fff. Throws ToolError.
RgbPixel parse_colour_text(std::string_view text);

// 256 entries of 8-bit red, green, blue, interpolated linearly between stops.
std::array<std::uint8_t, kPaletteBytes> ramp_colours(const std::vector<RampStop>& stops);

// The index of the first stop that is darker than the one before it, if any.
std::optional<std::size_t> first_darker_stop(const std::vector<RampStop>& stops);

}  // namespace relief::tool
