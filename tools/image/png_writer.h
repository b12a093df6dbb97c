// Writing PNG pictures: RGB files and greyscale bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace relief::tool {

struct ImageSize {
  int width;
  int height;
};

// Three bytes (red, green, blue) per pixel, row-major.
void write_rgb_png(const std::filesystem::path& path, ImageSize size, std::span<const std::uint8_t> rgb);

// One byte of brightness per pixel, row-major, as a greyscale PNG's bytes, for
// an AtomicFile to write.
std::vector<std::uint8_t> encode_grey_png(ImageSize size, std::span<const std::uint8_t> grey);

}  // namespace relief::tool
