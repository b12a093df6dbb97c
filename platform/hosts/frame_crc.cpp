// Frame CRCs with zlib's CRC-32.
#include "platform/hosts/frame_crc.h"

#include <zlib.h>

#include <cinttypes>
#include <cstdio>

namespace relief {

// Reduces a frame to two checksums, one of the screen and one of the colour registers, and prints
// them as a line of text after the retrace number.
FrameCrcs frame_crcs(const FrameView& frame) {
  return {static_cast<std::uint32_t>(crc32(0L, frame.screen.data(), static_cast<uInt>(frame.screen.size()))),
          static_cast<std::uint32_t>(crc32(0L, frame.dac.data(), static_cast<uInt>(frame.dac.size())))};
}

std::string trace_line(const FrameView& frame) {
  const FrameCrcs crcs = frame_crcs(frame);
  // The longest line fits: 20 digits, two spaces, 16 hex digits and the final null make 39.
  char line[48];
  std::snprintf(line, sizeof line, "%" PRIu64 " %08" PRIx32 " %08" PRIx32, frame.retrace_number, crcs.screen, crcs.dac);
  return line;
}

}  // namespace relief
