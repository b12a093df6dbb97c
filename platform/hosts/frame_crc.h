// A frame as the trace prints it: the CRC-32 of the screen's 64,000 bytes
// and of the colour registers' 768 levels.
#pragma once

#include <cstdint>
#include <string>

#include "platform/vga/vga_adapter.h"

namespace relief {

struct FrameCrcs {
  std::uint32_t screen;
  std::uint32_t dac;
};

FrameCrcs frame_crcs(const FrameView& frame);

// "<n> <screen crc> <dac crc>", the CRCs as eight lower-case hex digits.
std::string trace_line(const FrameView& frame);

}  // namespace relief
