// The display frame as an image that the terminal scales to its cells:
// kitty's graphics (raw colours, compressed with zlib) and iTerm's inline
// images (a PNG), sent at the picture's own 320 x 200 or a whole multiple of
// it, so that a terminal that smooths what it scales blurs no more than the
// edge of a pixel.
#pragma once

#include <string>

#include "platform/display/display_frame.h"
#include "platform/hosts/terminal/terminal_picture.h"

namespace relief {

// The whole multiple of 320 x 200 to send for `area` of cells of
// `cell_width` x `cell_height` pixels: 2 where that many pixels show, else 1.
int image_scale(CellArea area, int cell_width, int cell_height);

// kitty's image 1 at the cursor, in place of the one before, over `area`'s
// columns and rows; the cursor stays where it was.
std::string kitty_image(const DisplayFrame& frame, int scale, CellArea area);

// iTerm's inline image at the cursor, stretched over `area`'s columns and rows.
std::string iterm_image(const DisplayFrame& frame, int scale, CellArea area);

// The frame as RGB, each pixel `scale` x `scale`.
std::string scaled_rgb(const DisplayFrame& frame, int scale);

}  // namespace relief
