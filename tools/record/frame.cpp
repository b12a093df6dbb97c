// Turning the adapter's state into colours.
#include "tools/record/frame.h"

#include <algorithm>
#include <cstring>

#include "platform/vga/dac_colour.h"

namespace relief::tool {

Frame frame_from_view(const FrameView& view) {
  Frame frame;
  if (view.mode != VideoMode::Graphics320x200) return frame;
  std::copy(view.screen.begin(), view.screen.end(), frame.pixels.begin());
  std::transform(view.dac.begin(), view.dac.end(), frame.colours.begin(), dac_level_to_8bit);
  return frame;
}

bool looks_the_same(const Frame& a, const Frame& b) {
  if (a.colours == b.colours) return a.pixels == b.pixels;
  for (std::size_t i = 0; i < kScreenBytes; ++i) {
    if (std::memcmp(&a.colours[3 * std::size_t{a.pixels[i]}], &b.colours[3 * std::size_t{b.pixels[i]}], 3) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace relief::tool
