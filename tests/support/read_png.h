// A PNG that relief-tool wrote, read back as 8-bit RGB (libpng's simplified API).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace relief::test {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  bool colour_mapped = false;  // the file was a palette image
};

// Adds a test failure when the file cannot be read.
RgbImage read_png(const std::filesystem::path& path);

}  // namespace relief::test
