// Shrinking a picture by whole blocks while it is read, one way for every
// reader and for the page's maker: rows of sRGB pixels and their alpha come
// in, stored as the file stores them (before any EXIF turn), and each block
// of factor x factor pixels (fewer at the right and bottom edges) goes out as
// one, its colour averaged over black and weighted by its alpha, so that what
// is transparent adds nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/image/orientation.h"
#include "tools/image/picture.h"

namespace relief::tool {

// For an upright picture of this size, the least share of it (0 to 1, per
// side) that the caller needs; a reader may decode at any size at least this.
using LeastScale = std::function<double(int width, int height)>;

// How a reader gets its rows: one at a time, top to bottom, or only once the
// whole picture is decoded (an interlaced PNG), which is kept as it is.
enum class RowOrder { TopToBottom, WholeAtOnce };

// The largest whole factor that still leaves the caller its least scale of
// the picture made upright; 1 without a least scale or for a whole picture.
int shrink_factor(const LeastScale& least_scale, int stored_width, int stored_height, Orientation orientation,
                  RowOrder order = RowOrder::TopToBottom);

// A side of `side` pixels averaged down `factor` times, the last block short.
constexpr int shrunk_side(int side, int factor) { return (side + factor - 1) / factor; }

class BlockShrinker {
 public:
  // For a stored picture of `width` x `height`; the result is
  // ceil(width / factor) x ceil(height / factor).
  BlockShrinker(int width, int height, int factor);

  // The next stored row: `width` pixels of sRGB and their alpha (none: opaque).
  void add(const RgbPixel* colours, const std::uint8_t* alpha = nullptr);

  // Once every row is in: the shrunk picture, with file_width and
  // file_height the stored size, alpha dropped where all is opaque, and a
  // step that says how much it was averaged down, if at all.
  Picture finish();

  int factor() const { return factor_; }

 private:
  void emit();

  int width_;
  int factor_;
  Picture picture_;
  std::vector<std::uint32_t> sums_;  // red, green, blue over black, and alpha, per block of the row
  int rows_in_block_ = 0;
  int next_row_ = 0;
  bool opaque_ = true;
};

}  // namespace relief::tool
