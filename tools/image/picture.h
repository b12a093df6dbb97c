// A picture as the converter reads it: 8-bit red, green and blue per pixel in
// sRGB, upright, with its transparency kept beside them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace relief::tool {

// 0x00RRGGBB: the layout that pixman calls x8r8g8b8.
using RgbPixel = std::uint32_t;

constexpr RgbPixel pack_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return (RgbPixel{red} << 16) | (RgbPixel{green} << 8) | RgbPixel{blue};
}
constexpr std::uint8_t red_of(RgbPixel pixel) { return static_cast<std::uint8_t>(pixel >> 16); }
constexpr std::uint8_t green_of(RgbPixel pixel) { return static_cast<std::uint8_t>(pixel >> 8); }
constexpr std::uint8_t blue_of(RgbPixel pixel) { return static_cast<std::uint8_t>(pixel); }

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<RgbPixel> pixels;  // row by row; where there is alpha, the colour composited over black
  std::string format;            // "PNG" or "JPEG", for messages
  std::vector<std::uint8_t> alpha{};  // one a pixel, 0 transparent to 255 opaque; empty when all is opaque
  int file_width = 0;                 // the size the file declares, before orientation and any scaling
  int file_height = 0;
  std::vector<std::string> steps{};  // what reading did beside decoding, for the user: "turned upright", ...

  bool has_alpha() const { return !alpha.empty(); }

  RgbPixel at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

}  // namespace relief::tool
