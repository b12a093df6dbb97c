// A frame as the trace tells it: the CRC-32 of the screen's 64,000 bytes and
// of the colour registers' 768 levels.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga/vga_adapter.h"

namespace relief {

struct FrameCrcs {
  std::uint32_t screen;
  std::uint32_t dac;
};

FrameCrcs frame_crcs(const FrameView& frame);

// The CRCs of one frame after another, as the trace and the page take them:
// a screen that is the same as the last one (a fade step's) keeps its CRC,
// so that only the colour registers are read through again.
class FrameCrcSequence {
 public:
  FrameCrcs next(const FrameView& frame);

 private:
  bool has_last_ = false;
  std::array<std::uint8_t, kScreenBytes> last_screen_{};
  std::uint32_t last_screen_crc_ = 0;
};

}  // namespace relief
