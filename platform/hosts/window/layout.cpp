// Window and picture geometry.
#include "platform/hosts/window/layout.h"

#include <algorithm>

#include "platform/vga/vga_adapter.h"

namespace relief {

namespace {

// Rounds down but never below 1, so a length shorter than one unit still gives 1 and the result
// can exceed `available`: 1080 / 240 gives 4, 200 / 240 gives 1.
int whole_multiples_within(int available, int unit) { return std::max(1, available / unit); }

// Rounds up: 960 over 320 gives 3, 961 gives 4.
int ceiling_multiple(int length, int unit) { return std::max(1, (length + unit - 1) / unit); }

}  // namespace

Size base_size(PictureShape shape) {
  return {kScreenWidth, shape.four_by_three ? kFourByThreeHeight : kScreenHeight};
}

Size window_size_for_scale(PictureShape shape, int scale) {
  const Size base = base_size(shape);
  return {base.width * scale, base.height * scale};
}

Size window_size_within(PictureShape shape, int scale, Size desktop) {
  const Size base = base_size(shape);
  // The tighter direction decides: at 4:3, 1920 x 1080 holds 6 across but 4 down, so a scale of 6
  // becomes 4.
  const int fits = std::min(whole_multiples_within(desktop.width, base.width),
                            whole_multiples_within(desktop.height, base.height));
  return window_size_for_scale(shape, std::min(scale, fits));
}

Size default_window_size(PictureShape shape, Size desktop) {
  const Size base = base_size(shape);
  const int scale = std::min(whole_multiples_within(desktop.width * 3 / 4, base.width),
                             whole_multiples_within(desktop.height * 3 / 4, base.height));
  return window_size_for_scale(shape, scale);
}

PictureRect picture_placement(PictureShape shape, Size output) {
  const Size base = base_size(shape);
  Size size;
  // 0 when the output is smaller than the base either way; integer scaling then falls through to
  // the fractional fit below.
  const int whole = std::min(output.width / base.width, output.height / base.height);
  if (shape.integer_scale && whole >= 1) {
    size = {base.width * whole, base.height * whole};
  } else if (static_cast<long long>(output.width) * base.height <= static_cast<long long>(output.height) * base.width) {
    // Narrower than the picture: full width, bars above and below.
    size = {output.width, (output.width * base.height + base.width / 2) / base.width};
  } else {
    size = {(output.height * base.width + base.height / 2) / base.height, output.height};
  }
  return {(output.width - size.width) / 2, (output.height - size.height) / 2, size.width, size.height};
}

Size upscaled_size(PictureRect placement, Size limit) {
  // Counted in 320 x 200 pixels, not base sizes, so the two factors can differ: 960 x 720 takes 3
  // across and 4 down, 960 x 800, if the limit allows.
  const int across = std::min(ceiling_multiple(placement.width, kScreenWidth),
                              whole_multiples_within(limit.width, kScreenWidth));
  const int down = std::min(ceiling_multiple(placement.height, kScreenHeight),
                            whole_multiples_within(limit.height, kScreenHeight));
  return {kScreenWidth * across, kScreenHeight * down};
}

}  // namespace relief
