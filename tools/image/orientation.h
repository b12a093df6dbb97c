// The EXIF orientation tag: how a camera says which way up its picture is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tools/image/picture.h"

namespace relief::tool {

// 1 upright, 2 mirrored, 3 upside down, 4 mirrored upside down, 5 to 8 the
// same four turned a quarter: 6 wants a quarter turn clockwise, 8 one
// anticlockwise.
using Orientation = int;
inline constexpr Orientation kUpright = 1;

// What begins an EXIF block as JPEG's APP1 holds it, before the TIFF
// structure (another APP1, XMP's say, begins otherwise).
bool is_exif_block(std::span<const std::uint8_t> app1);

// From an EXIF block as JPEG's APP1 holds it ("Exif\0\0" and a TIFF
// structure); kUpright when there is no valid tag.
Orientation exif_orientation(std::span<const std::uint8_t> exif);
// From the TIFF structure alone, as PNG's eXIf holds it.
Orientation tiff_orientation(std::span<const std::uint8_t> tiff);

// Whether the orientation swaps the picture's width and height.
constexpr bool turns_a_quarter(Orientation orientation) { return orientation >= 5 && orientation <= 8; }

// The orientation that turns a picture made upright back as it was stored.
constexpr Orientation undoing(Orientation orientation) {
  return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
}

// Where row `y` of the picture made upright lies in the picture as stored,
// of `width` x `height` pixels row by row: the index of its first pixel, and
// the step from each of its pixels to the next (a row is a straight line).
struct StoredLine {
  std::ptrdiff_t first;
  std::ptrdiff_t step;
};
StoredLine stored_line(Orientation orientation, int y, int width, int height);

// The picture made upright (pixels and alpha); says so in its steps.
void make_upright(Picture& picture, Orientation orientation);

}  // namespace relief::tool
