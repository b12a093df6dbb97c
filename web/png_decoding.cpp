// Debian's stb_image (libstb-dev), PNG alone, from memory.
#include "png_decoding.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
// Larger sides make stb_image fail, so width and height each stay at or below 65535.
#define STBI_MAX_DIMENSIONS 65535
#include <stb_image.h>

#include <memory>

namespace relief::page {

namespace {

// Pixels that stb_image allocates must go back through stbi_image_free, not delete.
struct StbFree {
  void operator()(void* pixels) const { stbi_image_free(pixels); }
};

// libpng's png_set_scale_16: the 16-bit value divided by 257, rounded.
std::uint8_t scaled_from_16(std::uint16_t value) {
  const int high = value >> 8;
  const int low = value & 0xFF;
  // The value equals 257 * high + (low - high), so only the difference needs rounding, and it may
  // be negative: 0xFF00 gives 255 - 1 = 254. Multiplying by 65535 rather than 65536 keeps 128
  // (0.498) at 0.
  return static_cast<std::uint8_t>(high + (((low - high + 128) * 65535) >> 24));
}

}  // namespace

std::optional<DecodedPng> decode_png(std::span<const std::uint8_t> file, std::uint64_t most_pixels, std::string& error) {
  const auto* bytes = reinterpret_cast<const stbi_uc*>(file.data());
  const int size = static_cast<int>(file.size());
  int width = 0, height = 0, channels = 0;
  if (stbi_info_from_memory(bytes, size, &width, &height, &channels) == 0) {
    error = stbi_failure_reason();
    return std::nullopt;
  }
  // Checked from the header alone, before any pixel buffer is allocated; 64-bit factors keep the
  // product from overflowing int.
  if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > most_pixels) {
    error = "too large";
    return std::nullopt;
  }
  DecodedPng png{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)};
  // stb_image's 8-bit loader would just drop the low byte of 16-bit samples, so these are loaded
  // whole and rounded here.
  if (stbi_is_16_bit_from_memory(bytes, size) != 0) {
    const std::unique_ptr<stbi_us, StbFree> pixels(stbi_load_16_from_memory(bytes, size, &width, &height, &channels, 4));
    if (!pixels) {
      error = stbi_failure_reason();
      return std::nullopt;
    }
    for (std::size_t i = 0; i < png.rgba.size(); ++i) png.rgba[i] = scaled_from_16(pixels.get()[i]);
  } else {
    const std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(bytes, size, &width, &height, &channels, 4));
    if (!pixels) {
      error = stbi_failure_reason();
      return std::nullopt;
    }
    std::copy_n(pixels.get(), png.rgba.size(), png.rgba.begin());
  }
  return png;
}

}  // namespace relief::page
