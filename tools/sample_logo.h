// Our own sample logo, made procedurally: "RELIEF" as bevelled letters whose
// grey values are heights, over a flat ground inside a raised frame. The
// converter turns that picture into the sample "logo.bin" and "logo.pal".
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace relief::tool {

// 320 x 200 heights, row by row.
std::vector<std::uint8_t> sample_logo_heights();

// The sample's palette as `relief-tool convert --ramp` takes it: black through
// deep blue and copper to white.
inline constexpr std::string_view kSampleLogoRamp = "black,#121a46@64,#a05c2c@150,#ecc47c@215,white";

}  // namespace relief::tool
