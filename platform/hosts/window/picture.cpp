// A picture of the display.
#include "platform/hosts/window/picture.h"

#include <algorithm>

namespace relief {

void Picture::set(VideoMode mode, std::span<const std::uint8_t, kScreenBytes> screen_bytes,
                  std::span<const std::uint8_t, kDacLevels> dac_levels) {
  graphics = mode == VideoMode::Graphics320x200;
  if (graphics) {
    std::copy(screen_bytes.begin(), screen_bytes.end(), screen.begin());
    std::copy(dac_levels.begin(), dac_levels.end(), dac.begin());
  } else {
    // The defaulted comparison looks at both arrays even in text mode, so bytes left from an
    // earlier graphics picture would make two text screens differ.
    screen.fill(0);
    dac.fill(0);
  }
}

}  // namespace relief
