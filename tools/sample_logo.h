// Our own sample logo, made procedurally: "RELIEF" as bevelled letters whose
// pixel values are heights, over a flat ground inside a raised frame, with a
// palette that climbs smoothly in brightness.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace relief::tool {

// 320 x 200 heights, row by row.
std::vector<std::uint8_t> sample_logo_heights();

// 256 entries of 8-bit red, green, blue.
std::array<std::uint8_t, 768> sample_logo_colours();

}  // namespace relief::tool
