// Fitting a picture to the intro's 320 x 200 screen as a monitor shows it:
// 4:3, so each screen pixel is 1.2 times as tall as it is wide, while the
// picture's own pixels are taken as square (a 640 x 480 picture fills the screen).
#pragma once

#include "platform/vga/screen_format.h"
#include "tools/image/picture.h"

namespace relief::tool {

inline constexpr double kScreenPixelAspect = 1.2;  // height over width

enum class Fit {
  Contain,  // the whole picture, letterboxed with black
  Cover,    // the whole screen, the picture cropped
  Stretch,  // the whole picture on the whole screen, proportions ignored
};

// Where the picture lands: the screen rectangle it covers and the part of the
// picture mapped onto it.
struct Placement {
  int left = 0;
  int top = 0;
  int columns = kScreenWidth;
  int rows = kScreenHeight;
  double source_left = 0;        // picture x at the rectangle's left edge
  double source_top = 0;         // picture y at its top edge
  double source_per_column = 1;  // picture pixels per screen column
  double source_per_row = 1;     // picture pixels per screen row
  // A small picture contained whole is enlarged by whole numbers: each of its
  // pixels becomes a block this many columns wide and rows high. 0 otherwise.
  int block_columns = 0;
  int block_rows = 0;

  bool in_blocks() const { return block_columns > 0; }
};

// A picture that fits at least twice over is contained in whole blocks, as
// near the screen's proportions as whole numbers allow.
Placement place_on_screen(int picture_width, int picture_height, Fit fit);

// A 320 x 200 picture: the placed part resampled (Mitchell-Netravali cubic,
// widened when shrinking) or enlarged in blocks without smoothing,
// `surround` outside it.
Picture fit_to_screen(const Picture& picture, Fit fit, RgbPixel surround = 0);

// The least share of a picture of this size (per side) that still gives the
// resampler twice the pixels it places on the screen.
double least_scale_for(int picture_width, int picture_height, Fit fit);

}  // namespace relief::tool
