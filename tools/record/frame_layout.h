// How a 320 x 200 frame becomes a picture: a whole-number scale and, by
// default, the 4:3 shape of the screen it was made for, where each pixel is
// 1.2 times as tall as it is wide.
//
// Both directions use nearest-neighbour sampling at pixel centres, so every
// output pixel is exactly one source pixel: colours stay exact and palette
// images stay palette images. Columns repeat `scale` times; with the aspect,
// rows repeat 6 x scale / 5 times on average: at scale 1 one row in five
// shows twice, at scale 5 every row shows 6 times.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/image/png_writer.h"
#include "tools/record/frame.h"

namespace relief::tool {

inline constexpr int kLargestScale = 8;

// A rectangle of source pixels, [left, right) x [top, bottom).
struct SourceRect {
  int left;
  int top;
  int right;
  int bottom;
};

// The smallest rectangle holding every pixel whose colour differs from
// `before` to `after`; a pixel in the corner when none does, since an
// animation's frame always covers one.
SourceRect changed_rect(const DisplayFrame& before, const DisplayFrame& after);

// The output pixels that show a source rectangle.
struct OutputRect {
  int left;
  int top;
  int width;
  int height;
};

class FrameLayout {
 public:
  // `scale` 1 to kLargestScale.
  FrameLayout(int scale, bool keep_aspect);
  // The picture (4:3, or 16:10 without the aspect) as large as fits in a
  // `canvas` of any size, centred, black around it, with square pixels: in
  // 1920 x 1080 the picture is 1440 x 1080. Such a layout scales to red,
  // green and blue only (its scale() is 0).
  static FrameLayout fitted(ImageSize canvas, bool keep_aspect);

  int scale() const { return scale_; }
  ImageSize size() const { return size_; }
  // Where the picture lies in the output: all of it, but for a fitted layout.
  OutputRect picture() const { return picture_; }
  // The source row that picture row `row` shows.
  int source_row(int row) const { return source_rows_[static_cast<std::size_t>(row)]; }
  OutputRect output_rect(SourceRect rect) const;

  // One output row: the colour indices of source row `y`, columns [left, right), each repeated.
  void scale_index_row(const DisplayFrame& frame, int y, int left, int right, std::span<std::uint8_t> out) const;
  // The whole frame as colour indices (width x height bytes).
  std::vector<std::uint8_t> scale_indices(const DisplayFrame& frame) const;
  // The whole frame as red, green, blue (3 x width x height bytes).
  void scale_rgb(const DisplayFrame& frame, std::span<std::uint8_t> out) const;
  std::vector<std::uint8_t> scale_rgb(const DisplayFrame& frame) const;

 private:
  FrameLayout(ImageSize canvas, OutputRect picture, int scale);

  int scale_;
  ImageSize size_;
  OutputRect picture_;
  std::vector<int> source_columns_;  // the source column of each picture column
  std::vector<int> source_rows_;
  std::vector<int> first_rows_;  // the first output row of each source row, and the height at the end
};

}  // namespace relief::tool
