// The video BIOS's teletype output, as the run-time's error report reaches
// the screen: in mode 13, 40 columns by 25 rows of 8 x 8 glyphs drawn into
// video memory in colour 15 (bright white in the default palette, shown
// through whatever the colour registers hold), scrolling up at the bottom.
#pragma once

#include <string_view>

#include "platform/vga/vga_adapter.h"

namespace relief {

class BiosTeletype {
 public:
  static constexpr std::uint8_t kTextColour = 15;

  explicit BiosTeletype(VgaAdapter& adapter) : adapter_(adapter) {}

  // Draws `text` at the cursor (CR to the row's start, LF a row down, a
  // full row wraps) and shows the screen to the adapter's sink at once. The
  // text modes' screens are not drawn: the cursor keeps to its place.
  void write(std::string_view text);
  // A mode set or a screen clear: back to the top left.
  void home() {
    column_ = 0;
    row_ = 0;
  }

 private:
  void put_character(char c);
  void draw_glyph(char c);
  void next_line();

  VgaAdapter& adapter_;
  // In character cells.
  int column_ = 0;
  int row_ = 0;
};

}  // namespace relief
