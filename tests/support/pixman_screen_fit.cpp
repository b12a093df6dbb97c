// pixman's separable convolution: Mitchell-Netravali cubic, 32 phases, the
// picture's edges padded outwards, across and then down.
#include "tests/support/pixman_screen_fit.h"

#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace relief::test {

namespace {

using tool::RgbPixel;

// pixman images are reference counted and pixman_image_create_bits hands back one reference, so
// dropping it here frees the image. The pixel memory belongs to the caller and stays.
struct ImageDeleter {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, ImageDeleter>;

// The pair for one axis, which pixman convolves into a single filter: `reconstruct` spans source
// pixels, `sample` the area of an output pixel.
struct Kernels {
  pixman_kernel_t reconstruct;
  pixman_kernel_t sample;
};

// The tolerance absorbs the rounding error of divisions in double, so 2.0000000001 still counts as
// whole.
bool is_whole(double value) { return std::abs(value - std::round(value)) < 1e-9; }

// The order of the tests matters: a whole scale such as 2.0 from a whole offset takes the box,
// though it would also pass the shrinking test below. Otherwise shrinking (say 2.5) puts the cubic
// on the sample side, where it widens with the scale, and enlarging (say 0.4) puts it on the
// reconstruct side, to interpolate.
Kernels kernels_for(double source_per_pixel, double source_offset) {
  if (is_whole(source_per_pixel - 1) && is_whole(source_offset)) return {PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX};
  if (source_per_pixel > 1) return {PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_CUBIC};
  return {PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_IMPULSE};
}

// pixman's 16.16 fixed point, rounded to nearest: 1.5 becomes 98304. The whole part must fit in 16
// signed bits.
pixman_fixed_t to_fixed(double value) { return static_cast<pixman_fixed_t>(std::lround(value * 65536.0)); }

// Output position p reads the source at p * source_per_pixel + source_offset; the defaults leave
// an axis as it is.
struct AxisMap {
  double source_per_pixel = 1;
  double source_offset = 0;
};

// Wraps `pixels` without copying them, so the buffer must outlive the image. The stride is in
// bytes.
PixmanImage make_image(int width, int height, RgbPixel* pixels) {
  PixmanImage image(
      pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, pixels, width * static_cast<int>(sizeof(RgbPixel))));
  if (!image) throw std::runtime_error("pixman: no image");
  return image;
}

void resample(pixman_image_t* from, pixman_image_t* to, AxisMap x, AxisMap y, int left, int top, int columns,
              int rows) {
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, to_fixed(x.source_per_pixel), to_fixed(y.source_per_pixel));
  // Applied after the scale, so the offset counts source pixels: with scale 2 and offset 10,
  // output 3 maps to 16.
  pixman_transform_translate(&transform, nullptr, to_fixed(x.source_offset), to_fixed(y.source_offset));
  pixman_image_set_transform(from, &transform);
  const Kernels x_kernels = kernels_for(x.source_per_pixel, x.source_offset);
  const Kernels y_kernels = kernels_for(y.source_per_pixel, y.source_offset);
  int count = 0;
  // The two fives are subsample bits: 2^5 = 32 phases on each axis.
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &count, to_fixed(x.source_per_pixel), to_fixed(y.source_per_pixel), x_kernels.reconstruct, y_kernels.reconstruct,
      x_kernels.sample, y_kernels.sample, 5, 5);
  if (params == nullptr) throw std::runtime_error("pixman: no filter");
  pixman_image_set_filter(from, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
  // pixman_image_set_filter took its own copy, and the array came from malloc.
  std::free(params);
  // Without this, kernels reaching past the border would mix in transparent black and darken the
  // edges.
  pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, left, top, columns, rows);
}

}  // namespace

tool::Picture fit_with_pixman(const tool::Picture& picture, tool::Fit fit, RgbPixel surround) {
  const tool::Placement place = tool::place_on_screen(picture.width, picture.height, fit);
  if (place.in_blocks()) return tool::fit_to_screen(picture, fit, surround);
  tool::Picture screen{kScreenWidth, kScreenHeight, std::vector<RgbPixel>(kScreenWidth * kScreenHeight, surround),
                       "screen"};
  PixmanImage source = make_image(picture.width, picture.height, const_cast<RgbPixel*>(picture.pixels.data()));
  // Columns are already final but rows are still the picture's; the result of the first pass is
  // rounded to 8 bits a channel here before the second reads it.
  std::vector<RgbPixel> narrowed(static_cast<std::size_t>(place.columns) * static_cast<std::size_t>(picture.height));
  PixmanImage narrow = make_image(place.columns, picture.height, narrowed.data());
  resample(source.get(), narrow.get(), {place.source_per_column, place.source_left}, {}, 0, 0, place.columns,
           picture.height);
  PixmanImage target = make_image(kScreenWidth, kScreenHeight, screen.pixels.data());
  // Only the placed rectangle is written, so the surround stays around it.
  resample(narrow.get(), target.get(), {}, {place.source_per_row, place.source_top}, place.left, place.top,
           place.columns, place.rows);
  target.reset();
  // The format ignores the top byte, so its content is cleared to let whole pixels be compared.
  for (RgbPixel& pixel : screen.pixels) pixel &= 0x00FFFFFF;
  return screen;
}

}  // namespace relief::test
