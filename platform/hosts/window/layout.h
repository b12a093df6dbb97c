// Where and how large the 320 x 200 picture is drawn: window sizes, the
// letterboxed place in the window, and the whole-multiple first stage.
#pragma once

namespace relief {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PictureRect&) const = default;
};

struct PictureShape {
  // Each pixel 1.2 times as tall as wide, as on a 4:3 monitor; else square.
  bool four_by_three = true;
  // Only whole multiples of the base size (when one fits the window).
  bool integer_scale = false;
};

// The picture's proportions in square pixels: 320 x 240 at 4:3, else 320 x 200.
Size base_size(PictureShape shape);

// A window `scale` times the base size.
Size window_size_for_scale(PictureShape shape, int scale);

// The largest whole multiple of the base size that fits `desktop`, at most
// `scale` times the base size; at least the base size.
Size window_size_within(PictureShape shape, int scale, Size desktop);

// The largest whole multiple of the base size that takes at most three
// quarters of the desktop each way, leaving room for the desktop around it
// (960 x 720 on 1920 x 1080); at least the base size.
Size default_window_size(PictureShape shape, Size desktop);

// The picture's place in `output`: as large as fits with its proportions
// kept, centred, black around it.
PictureRect picture_placement(PictureShape shape, Size output);

// The first stage's target: the picture scaled by whole numbers (nearest
// neighbour) to the smallest size at least as large as `placement` each way,
// from which the second stage smooths it down; no larger than `limit`.
Size upscaled_size(PictureRect placement, Size limit);

}  // namespace relief
