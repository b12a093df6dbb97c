// Placing and resampling a picture onto the 320 x 200 screen with pixman.
#include "tools/logo/screen_fit.h"

#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "tools/base/tool_errors.h"

namespace relief::tool {

namespace {

constexpr double kSquareRows = kScreenHeight * kScreenPixelAspect;  // the screen's height in column widths: 240
constexpr int kSubsampleBits = 5;                                 // 32 filter phases per pixel
constexpr int kSmallestBlock = 2;
// Shrinking from twice the placed size or more loses nothing the cubic keeps.
constexpr double kResamplerMargin = 2;

struct ImageDeleter {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using PixmanImage = std::unique_ptr<pixman_image_t, ImageDeleter>;

struct Kernels {
  pixman_kernel_t reconstruct;
  pixman_kernel_t sample;
};

bool is_whole(double value) { return std::abs(value - std::round(value)) < 1e-9; }

// Shrinking widens the cubic to the output's pixel size; enlarging
// interpolates with it; a 1:1 axis on whole pixels is copied.
Kernels kernels_for(double source_per_pixel, double source_offset) {
  if (is_whole(source_per_pixel - 1) && is_whole(source_offset)) return {PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_BOX};
  if (source_per_pixel > 1) return {PIXMAN_KERNEL_IMPULSE, PIXMAN_KERNEL_CUBIC};
  return {PIXMAN_KERNEL_CUBIC, PIXMAN_KERNEL_IMPULSE};
}

pixman_fixed_t to_fixed(double value) { return static_cast<pixman_fixed_t>(std::lround(value * 65536.0)); }

// Along one axis: picture position = offset + per_pixel * output position.
struct AxisMap {
  double source_per_pixel = 1;
  double source_offset = 0;
};

struct Area {
  int left, top, columns, rows;
};

PixmanImage make_image(int width, int height, RgbPixel* pixels) {
  PixmanImage image(
      pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, pixels, width * static_cast<int>(sizeof(RgbPixel))));
  if (!image) throw ToolError("out of memory fitting the picture");
  return image;
}

// Resamples `from` into `area` of `to`.
void resample(pixman_image_t* from, pixman_image_t* to, AxisMap x, AxisMap y, Area area) {
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, to_fixed(x.source_per_pixel), to_fixed(y.source_per_pixel));
  pixman_transform_translate(&transform, nullptr, to_fixed(x.source_offset), to_fixed(y.source_offset));
  pixman_image_set_transform(from, &transform);

  const Kernels x_kernels = kernels_for(x.source_per_pixel, x.source_offset);
  const Kernels y_kernels = kernels_for(y.source_per_pixel, y.source_offset);
  int count = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &count, to_fixed(x.source_per_pixel), to_fixed(y.source_per_pixel), x_kernels.reconstruct, y_kernels.reconstruct,
      x_kernels.sample, y_kernels.sample, kSubsampleBits, kSubsampleBits);
  if (params == nullptr) throw ToolError("out of memory for the resampling filter");
  const bool accepted = pixman_image_set_filter(from, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
  std::free(params);
  if (!accepted) throw ToolError("out of memory for the resampling filter");
  // Beyond its edges the picture continues with its edge pixels, not with black.
  pixman_image_set_repeat(from, PIXMAN_REPEAT_PAD);
  pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, area.left, area.top, area.columns, area.rows);
}

// The widest blocks whose height, a whole number near width / 1.2, still fits.
std::optional<Placement> in_blocks(int picture_width, int picture_height) {
  for (int columns = kScreenWidth / picture_width; columns >= kSmallestBlock; --columns) {
    const int rows = std::max(1, static_cast<int>(std::lround(columns / kScreenPixelAspect)));
    if (rows * picture_height > kScreenHeight) continue;
    Placement place;
    place.block_columns = columns;
    place.block_rows = rows;
    place.columns = columns * picture_width;
    place.rows = rows * picture_height;
    place.left = (kScreenWidth - place.columns) / 2;
    place.top = (kScreenHeight - place.rows) / 2;
    place.source_per_column = 1.0 / columns;
    place.source_per_row = 1.0 / rows;
    return place;
  }
  return std::nullopt;
}

void enlarge_in_blocks(const Picture& picture, const Placement& place, Picture& screen) {
  for (int y = 0; y < place.rows; ++y) {
    const int from_row = y / place.block_rows;
    for (int x = 0; x < place.columns; ++x) {
      screen.pixels[static_cast<std::size_t>((place.top + y) * kScreenWidth + place.left + x)] =
          picture.at(x / place.block_columns, from_row);
    }
  }
}

}  // namespace

Placement place_on_screen(int picture_width, int picture_height, Fit fit) {
  const double width = picture_width;
  const double height = picture_height;
  Placement place;
  switch (fit) {
    case Fit::Contain: {
      if (const std::optional<Placement> blocks = in_blocks(picture_width, picture_height)) return *blocks;
      const double scale = std::min(kScreenWidth / width, kSquareRows / height);
      place.columns = std::clamp(static_cast<int>(std::lround(width * scale)), 1, kScreenWidth);
      place.rows = std::clamp(static_cast<int>(std::lround(height * scale / kScreenPixelAspect)), 1, kScreenHeight);
      place.left = (kScreenWidth - place.columns) / 2;
      place.top = (kScreenHeight - place.rows) / 2;
      place.source_per_column = width / place.columns;
      place.source_per_row = height / place.rows;
      break;
    }
    case Fit::Cover: {
      const double scale = std::max(kScreenWidth / width, kSquareRows / height);
      place.source_per_column = 1 / scale;
      place.source_per_row = kScreenPixelAspect / scale;
      place.source_left = (width - kScreenWidth / scale) / 2;
      place.source_top = (height - kSquareRows / scale) / 2;
      break;
    }
    case Fit::Stretch:
      place.source_per_column = width / kScreenWidth;
      place.source_per_row = height / kScreenHeight;
      break;
  }
  return place;
}

double least_scale_for(int picture_width, int picture_height, Fit fit) {
  const Placement place = place_on_screen(picture_width, picture_height, fit);
  return kResamplerMargin / std::min(place.source_per_column, place.source_per_row);
}

Picture fit_to_screen(const Picture& picture, Fit fit, RgbPixel surround) {
  const Placement place = place_on_screen(picture.width, picture.height, fit);
  Picture screen{kScreenWidth, kScreenHeight, std::vector<RgbPixel>(kScreenWidth * kScreenHeight, surround), "screen"};
  if (place.in_blocks()) {
    enlarge_in_blocks(picture, place, screen);
    return screen;
  }
  const AxisMap across{place.source_per_column, place.source_left};
  const AxisMap down{place.source_per_row, place.source_top};
  // pixman only reads a source image, whatever its pointer type says.
  PixmanImage source = make_image(picture.width, picture.height, const_cast<RgbPixel*>(picture.pixels.data()));
  // Two passes, across and then down, cost the sum of the filter widths per
  // pixel rather than their product.
  std::vector<RgbPixel> narrowed(static_cast<std::size_t>(place.columns) * static_cast<std::size_t>(picture.height));
  PixmanImage narrow = make_image(place.columns, picture.height, narrowed.data());
  resample(source.get(), narrow.get(), across, AxisMap{}, {0, 0, place.columns, picture.height});

  PixmanImage target = make_image(kScreenWidth, kScreenHeight, screen.pixels.data());
  resample(narrow.get(), target.get(), AxisMap{}, down, {place.left, place.top, place.columns, place.rows});
  target.reset();
  // x8r8g8b8 leaves the top byte undefined; keep it 0.
  for (RgbPixel& pixel : screen.pixels) pixel &= 0x00FFFFFF;
  return screen;
}

}  // namespace relief::tool
