// A picture as the converter reads it: opaque 8-bit red, green and blue per pixel.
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
  std::vector<RgbPixel> pixels;  // row by row, any alpha already composited over black
  std::string format;            // "PNG" or "JPEG", for messages

  RgbPixel at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

}  // namespace relief::tool
