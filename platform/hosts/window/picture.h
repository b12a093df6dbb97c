// What the window shows of the emulated display at one moment: mode 13's
// screen through the colour registers, or an empty text screen.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/vga/vga_adapter.h"

namespace relief {

struct Picture {
  bool graphics = false;
  std::array<std::uint8_t, kScreenBytes> screen{};
  DacLevels dac{};

  // Takes the display's state. A text mode keeps nothing but the fact, so all
  // empty text screens are the same picture.
  void set(VideoMode mode, std::span<const std::uint8_t, kScreenBytes> screen_bytes,
           std::span<const std::uint8_t, kDacLevels> dac_levels);

  bool operator==(const Picture&) const = default;
};

}  // namespace relief
