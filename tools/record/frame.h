// One frame as the display shows it at a retrace start: the 64,000 colour
// indices and the 256 colours they stand for, in 8-bit red, green, blue.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/vga/vga_adapter.h"

namespace relief::tool {

struct Frame {
  std::array<std::uint8_t, kScreenBytes> pixels{};
  std::array<std::uint8_t, kPaletteBytes> colours{};

  bool operator==(const Frame&) const = default;
};

// Frames that look alike are shared rather than copied.
using FramePtr = std::shared_ptr<const Frame>;

// The picture of a retrace. Outside mode 13 the screen shows black: the text
// screen is blank at every retrace the intro lets pass in text mode.
Frame frame_from_view(const FrameView& view);

// True when every pixel has the same colour in both, whatever the indices.
bool looks_the_same(const Frame& a, const Frame& b);

}  // namespace relief::tool
