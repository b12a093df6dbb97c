// The BIOS teletype in mode 13: text drawn into video memory, 40 x 25 cells
// of 8 x 8 pixels in colour 15, scrolling up below the last line.
#pragma once

#include <string_view>

#include "platform/vga/vga_adapter.h"

namespace relief {

class Teletype {
 public:
  // Bright white in the default palette; shown through whatever the colour
  // registers hold.
  static constexpr std::uint8_t kTextColour = 15;

  // Draws nothing in a text mode: that screen is not a picture.
  void write(VgaAdapter& adapter, std::string_view text);

 private:
  void put_character(VgaAdapter& adapter, char c);
  void draw_glyph(VgaAdapter& adapter, char c);
  void next_line(VgaAdapter& adapter);

  // The cursor, in character cells. Every road to a report in mode 13 passes
  // the screen clear, which puts it at the top left.
  int column_ = 0;
  int row_ = 0;
};

}  // namespace relief
