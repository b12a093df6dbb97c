// Nearest-neighbour scaling of frames.
#include "tools/record/frame_layout.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace relief::tool {

namespace {

// Turns source frames into output pictures through lookup tables built once per layout. The
// constructors settle the canvas and the picture's place in it, then record which source column
// and row each picture pixel shows. The scaling methods only read those tables, and copy the line
// above when two neighbouring rows show the same source row. changed_rect finds what differs
// between two frames in source pixels, and output_rect turns such a rectangle into output pixels.
ImageSize whole_scale_size(int scale, bool keep_aspect) {
  assert(scale >= 1 && scale <= kLargestScale);
  return {kScreenWidth * scale, (keep_aspect ? kFourByThreeHeight : kScreenHeight) * scale};
}

}  // namespace

FrameLayout::FrameLayout(int scale, bool keep_aspect)
    : FrameLayout(whole_scale_size(scale, keep_aspect),
                  {0, 0, whole_scale_size(scale, keep_aspect).width, whole_scale_size(scale, keep_aspect).height},
                  scale) {}

FrameLayout FrameLayout::fitted(ImageSize canvas, bool keep_aspect) {
  // Whole steps of the shape (4 x 3 or 8 x 5), so that its pixels stay square; an even offset keeps
  // video's 2 x 2 colour blocks within the picture or the black.
  const int across = keep_aspect ? 4 : 8;
  const int down = keep_aspect ? 3 : 5;
  // The tighter side decides: 1920 x 1080 at 4:3 allows 480 steps across but 360 down, so the
  // picture is 1440 x 1080.
  const int steps = std::max(1, std::min(canvas.width / across, canvas.height / down));
  // Dividing by 4 before doubling makes the offset even: 480 spare columns give 240, and 6 spare
  // give 2 rather than 3.
  const OutputRect picture{(canvas.width - steps * across) / 4 * 2, (canvas.height - steps * down) / 4 * 2,
                           steps * across, steps * down};
  // Scale 0 marks a layout without a whole scale. output_rect, scale_index_row and scale_indices
  // multiply by the scale or rely on it, so they are only for the other layouts.
  return FrameLayout(canvas, picture, 0);
}

FrameLayout::FrameLayout(ImageSize canvas, OutputRect picture, int scale)
    : scale_(scale), size_(canvas), picture_(picture), first_rows_(kScreenHeight + 1, picture.height) {
  // The source pixel under the centre of each picture pixel.
  source_columns_.resize(static_cast<std::size_t>(picture.width));
  for (int column = 0; column < picture.width; ++column) {
    source_columns_[static_cast<std::size_t>(column)] = (2 * column + 1) * kScreenWidth / (2 * picture.width);
  }
  source_rows_.resize(static_cast<std::size_t>(picture.height));
  // Runs upwards so that the topmost row showing a source row is stored last and stays. At height
  // 240, rows 2 and 3 both show source row 2, and first_rows_[2] ends as 2. The extra last entry
  // is never overwritten and keeps the picture's height.
  for (int row = picture.height - 1; row >= 0; --row) {
    const int source = (2 * row + 1) * kScreenHeight / (2 * picture.height);
    source_rows_[static_cast<std::size_t>(row)] = source;
    first_rows_[static_cast<std::size_t>(source)] = row;
  }
}

SourceRect changed_rect(const DisplayFrame& before, const DisplayFrame& after) {
  // Starts inside out, so the first differing pixel sets all four sides: one change at x 10, y 5
  // gives {10, 5, 11, 6}.
  SourceRect rect{kScreenWidth, kScreenHeight, 0, 0};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const auto p = static_cast<std::size_t>(y * kScreenWidth + x);
      if (std::memcmp(&before.colours[3 * std::size_t{before.pixels[p]}],
                      &after.colours[3 * std::size_t{after.pixels[p]}], 3) != 0) {
        rect = {std::min(rect.left, x), std::min(rect.top, y), std::max(rect.right, x + 1),
                std::max(rect.bottom, y + 1)};
      }
    }
  }
  // Still inside out means that no pixel differed.
  if (rect.left >= rect.right) rect = {0, 0, 1, 1};
  return rect;
}

OutputRect FrameLayout::output_rect(SourceRect rect) const {
  const int top = first_rows_[static_cast<std::size_t>(rect.top)];
  // The bottom is where the next source row starts, which counts repeated rows: at height 240,
  // source row 2 alone spans output rows 2 to 4, a height of 2. A rect.bottom of 200 reads the
  // extra last entry.
  const int bottom = first_rows_[static_cast<std::size_t>(rect.bottom)];
  return OutputRect{rect.left * scale_, top, (rect.right - rect.left) * scale_, bottom - top};
}

void FrameLayout::scale_index_row(const DisplayFrame& frame, int y, int left, int right,
                                  std::span<std::uint8_t> out) const {
  assert(out.size() == static_cast<std::size_t>((right - left) * scale_));
  const std::uint8_t* source = &frame.pixels[static_cast<std::size_t>(y * kScreenWidth)];
  auto next = out.begin();
  // At scale 3 the indices 7 and 9 become 7 7 7 9 9 9.
  for (int x = left; x < right; ++x) next = std::fill_n(next, scale_, source[x]);
}

std::vector<std::uint8_t> FrameLayout::scale_indices(const DisplayFrame& frame) const {
  const auto width = static_cast<std::size_t>(size_.width);
  std::vector<std::uint8_t> out(width * static_cast<std::size_t>(size_.height));
  for (int row = 0; row < size_.height; ++row) {
    std::span<std::uint8_t> line(out.data() + static_cast<std::size_t>(row) * width, width);
    // Source rows never decrease down the picture, so repeats are always neighbours and the line
    // above already holds the same bytes.
    if (row > 0 && source_rows_[static_cast<std::size_t>(row)] == source_rows_[static_cast<std::size_t>(row - 1)]) {
      std::memcpy(line.data(), line.data() - width, width);
    } else {
      scale_index_row(frame, source_row(row), 0, kScreenWidth, line);
    }
  }
  return out;
}

void FrameLayout::scale_rgb(const DisplayFrame& frame, std::span<std::uint8_t> out) const {
  const auto line_bytes = static_cast<std::size_t>(size_.width) * 3;
  assert(out.size() == line_bytes * static_cast<std::size_t>(size_.height));
  const bool framed = picture_.width != size_.width || picture_.height != size_.height;
  // Only a picture smaller than its canvas leaves pixels that the loop below does not write.
  if (framed) std::fill(out.begin(), out.end(), std::uint8_t{0});
  for (int row = 0; row < picture_.height; ++row) {
    std::uint8_t* line = out.data() + static_cast<std::size_t>(row + picture_.top) * line_bytes +
                         static_cast<std::size_t>(picture_.left) * 3;
    if (row > 0 && source_rows_[static_cast<std::size_t>(row)] == source_rows_[static_cast<std::size_t>(row - 1)]) {
      std::memcpy(line, line - line_bytes, static_cast<std::size_t>(picture_.width) * 3);
      continue;
    }
    const std::uint8_t* source = &frame.pixels[static_cast<std::size_t>(source_row(row) * kScreenWidth)];
    for (const int x : source_columns_) {
      std::memcpy(line, &frame.colours[3 * std::size_t{source[x]}], 3);
      line += 3;
    }
  }
}

std::vector<std::uint8_t> FrameLayout::scale_rgb(const DisplayFrame& frame) const {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size_.width) * static_cast<std::size_t>(size_.height) * 3);
  scale_rgb(frame, out);
  return out;
}

}  // namespace relief::tool
