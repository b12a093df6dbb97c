// Frame CRCs.
#include "platform/display/frame_crcs.h"

#include <algorithm>

#include "platform/display/crc32.h"

namespace relief {

FrameCrcs frame_crcs(const FrameView& frame) { return {crc32_of(frame.screen), crc32_of(frame.dac)}; }

// Comparing the screen costs a tenth of taking its CRC.
FrameCrcs FrameCrcSequence::next(const FrameView& frame) {
  if (!has_last_ || !std::equal(frame.screen.begin(), frame.screen.end(), last_screen_.begin())) {
    std::copy(frame.screen.begin(), frame.screen.end(), last_screen_.begin());
    last_screen_crc_ = crc32_of(frame.screen);
    has_last_ = true;
  }
  return {last_screen_crc_, crc32_of(frame.dac)};
}

}  // namespace relief
