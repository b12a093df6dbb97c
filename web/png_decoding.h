// PNG decoded in the page's maker as relief-tool's reader decodes it with
// libpng (every colour type and bit depth to 8-bit RGBA, 16 bits scaled with
// rounding, tRNS as alpha), since a browser's canvas changes transparent
// colours by a level here and there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace relief::page {

struct DecodedPng {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // not premultiplied
};

// None for a damaged or truncated PNG, or one beyond `most_pixels`; `error` says why.
std::optional<DecodedPng> decode_png(std::span<const std::uint8_t> file, std::uint64_t most_pixels, std::string& error);

}  // namespace relief::page
