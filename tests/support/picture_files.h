// Test pictures made in the tests themselves: PNG files of any colour type and
// bit depth through libpng's full API, and JPEG through libjpeg.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tools/image/picture.h"

namespace relief::test {

struct PngLayout {
  int colour_type;  // PNG_COLOR_TYPE_*
  int bit_depth;
  bool interlaced = false;
};

struct PngColour {
  std::uint8_t red, green, blue;
};

// `samples` holds each pixel's channels row by row, each channel 0 to
// 2^bit_depth - 1 (for a palette picture, one index a pixel).
void write_png(const std::filesystem::path& path, int width, int height, PngLayout layout,
               const std::vector<std::uint16_t>& samples, const std::vector<PngColour>& palette = {},
               const std::vector<std::uint8_t>& palette_alpha = {});

// An 8-bit RGB PNG of the picture.
void write_rgb_png(const std::filesystem::path& path, const tool::Picture& picture);

// A baseline JPEG, colour (3 components) or greyscale (1).
std::vector<std::uint8_t> jpeg_bytes(int width, int height, int components, const std::vector<std::uint8_t>& samples,
                                     int quality);

// A progressive greyscale JPEG: libjpeg's usual ten-odd scans, or with
// `every_coefficient_apart` 128 (each coefficient in a scan of its own, in
// two passes of successive approximation).
std::vector<std::uint8_t> progressive_jpeg_bytes(int width, int height, const std::vector<std::uint8_t>& greys,
                                                 bool every_coefficient_apart);

// A baseline JPEG with an EXIF block (APP1) whose orientation tag is `orientation`.
std::vector<std::uint8_t> oriented_jpeg_bytes(int width, int height, int components,
                                              const std::vector<std::uint8_t>& samples, int orientation);

// A CMYK JPEG of four samples a pixel, inverted (255 = no ink) as Adobe's
// software writes them; libjpeg marks it with Adobe's marker. Stored as YCCK
// when `ycck`.
std::vector<std::uint8_t> cmyk_jpeg_bytes(int width, int height, const std::vector<std::uint8_t>& inverted_inks,
                                          bool ycck);

// An 8-bit RGB PNG that carries `profile` in its iCCP chunk.
void write_png_with_profile(const std::filesystem::path& path, int width, int height,
                            const std::vector<std::uint16_t>& rgb, const std::vector<std::uint8_t>& profile);

// An 8-bit grey PNG whose eXIf chunk gives `orientation`.
void write_oriented_grey_png(const std::filesystem::path& path, int width, int height,
                             const std::vector<std::uint8_t>& greys, int orientation);

// An ICC profile of sRGB's primaries with linear channels (gamma 1): its
// mid values are much darker than sRGB's.
std::vector<std::uint8_t> linear_rgb_profile();

// The same file with the size its header declares changed (IHDR for PNG, with
// its CRC; the first SOF for JPEG).
std::vector<std::uint8_t> with_declared_size(std::vector<std::uint8_t> file, std::uint32_t width, std::uint32_t height);

// A picture filled by `colour_at(x, y)`.
template <typename ColourAt>
tool::Picture make_picture(int width, int height, ColourAt colour_at) {
  tool::Picture picture{width, height, std::vector<tool::RgbPixel>(static_cast<std::size_t>(width * height)), "PNG"};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.pixels[static_cast<std::size_t>(y * width + x)] = colour_at(x, y);
  }
  return picture;
}

}  // namespace relief::test

namespace relief::test {

// A GIF of one global colour table (2, 4, ... 256 colours) and `frames`, each
// `width` x `height` indices into it, with `transparent` the index that is
// transparent (or -1). Interlaced when asked.
std::vector<std::uint8_t> gif_bytes(int width, int height, const std::vector<PngColour>& colours,
                                    const std::vector<std::vector<std::uint8_t>>& frames, int transparent,
                                    bool interlaced = false);

// A lossless WebP of `frames`, each `width` x `height` pixels of red, green,
// blue and alpha: a still for one frame, an animation for more.
std::vector<std::uint8_t> webp_bytes(int width, int height, const std::vector<std::vector<std::uint8_t>>& frames);

}  // namespace relief::test
