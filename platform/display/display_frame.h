// What the display shows at one moment, as the window, the page and the tool
// all draw it: 64,000 colour indices and the 256 colours they stand for, in
// 8-bit red, green, blue.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga/vga_adapter.h"

namespace relief {

struct DisplayFrame {
  std::array<std::uint8_t, kScreenBytes> pixels{};
  std::array<std::uint8_t, kPaletteBytes> colours{};

  // Black all over: what an empty text screen shows.
  DisplayFrame() = default;
  explicit DisplayFrame(const FrameView& view) { show(view); }

  // Becomes the picture of `view`: mode 13's screen through the colour
  // registers. A text mode shows black (the intro's text screens are blank
  // at every retrace it lets pass), so all text screens are the same frame.
  void show(const FrameView& view);

  bool operator==(const DisplayFrame&) const = default;
};

}  // namespace relief
