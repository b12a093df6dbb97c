// Our own sample logo, made procedurally: "RELIEF" as bevelled letters whose
// grey values are heights, over a flat ground inside a raised frame. The
// converter turns that picture into the sample "logo.bin" and "logo.pal".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "tools/logo/convert_logo.h"

namespace relief::tool {

// A point of a drawn sample, in pixels from the picture's top left.
struct SamplePoint {
  double x, y;
};

// 320 x 200 heights, row by row.
std::vector<std::uint8_t> sample_logo_heights();

// The sample's palette as `relief-tool convert --ramp` takes it: black through
// deep blue and copper to white.
inline constexpr std::string_view kSampleLogoRamp = "black,#121a46@64,#a05c2c@150,#ecc47c@215,white";

inline constexpr std::string_view kSampleSourceName = "sample-source.png";

// The conversion that makes the sample's pair from its source picture: the
// ramp above, --fit stretch, which keeps a 320 x 200 picture pixel for pixel,
// and --relief none, since its grey values are heights already.
ConvertOptions sample_conversion(const std::filesystem::path& source, const std::filesystem::path& out_dir,
                                 Overwrite overwrite);

// Writes sample-source.png, logo.bin and logo.pal into `folder`; with
// Refuse, refuses before writing anything when one of them exists.
void write_sample_logo(const std::filesystem::path& folder, Overwrite overwrite);

}  // namespace relief::tool
