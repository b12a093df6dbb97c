// Writing PNG files: 8-bit palette images, RGB and greyscale.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/vga/screen_format.h"

namespace relief::tool {

struct ImageSize {
  int width;
  int height;
};

// One byte per pixel, row-major, indexing `colours` (256 entries of 8-bit red, green, blue).
void write_indexed_png(const std::filesystem::path& path, ImageSize size, std::span<const std::uint8_t> pixels,
                       std::span<const std::uint8_t, kPaletteBytes> colours);

// Three bytes (red, green, blue) per pixel, row-major.
void write_rgb_png(const std::filesystem::path& path, ImageSize size, std::span<const std::uint8_t> rgb);

// One byte of brightness per pixel, row-major, as a greyscale PNG's bytes, for
// writing through write_file_atomically.
std::vector<std::uint8_t> encode_grey_png(ImageSize size, std::span<const std::uint8_t> grey);

}  // namespace relief::tool
