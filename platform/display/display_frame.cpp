// The display's state as colours.
#include "platform/display/display_frame.h"

#include <algorithm>

#include "platform/vga/dac_colour.h"

namespace relief {

void DisplayFrame::show(const FrameView& view) {
  if (view.mode != VideoMode::Graphics320x200) {
    // Both arrays are cleared because equality compares indices as well as colours: leftover
    // indices would make two black frames differ.
    pixels.fill(0);
    colours.fill(0);
    return;
  }
  std::copy(view.screen.begin(), view.screen.end(), pixels.begin());
  std::transform(view.dac.begin(), view.dac.end(), colours.begin(), dac_level_to_8bit);
}

}  // namespace relief
