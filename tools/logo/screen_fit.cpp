// Placing and resampling a picture onto the 320 x 200 screen.
#include "tools/logo/screen_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>


namespace relief::tool {

namespace {

// Works out where a picture lands on the 320 x 200 screen and fills a screen-sized picture to
// match. place_on_screen turns a size and a fit into a Placement, and both fit_to_screen and
// least_scale_for start from it, so the advised scale and the drawing agree. A placement in blocks
// is drawn by repeating pixels; otherwise pixman resamples across into an intermediate picture and
// then down from it into the screen. The pixman images work directly on the vectors' memory, so
// each vector has to outlive the image made over it.
constexpr double kSquareRows = kScreenHeight * kScreenPixelAspect;  // the screen's height in column widths: 240
constexpr int kSubsampleBits = 5;                                 // 32 filter phases per pixel
// A picture wider than 160 pixels gets 320 / width = 1 or 0, so the search for blocks ends before
// it starts and the picture is resampled.
constexpr int kSmallestBlock = 2;
// Shrinking from twice the placed size or more loses nothing the cubic keeps.
constexpr double kResamplerMargin = 2;

// The resampler's kernels: the cubic's reach is 4 pixels, the box's 1, the
// impulse's none.
enum class Kernel { Impulse, Box, Cubic };

struct Kernels {
  Kernel reconstruct;
  Kernel sample;
};

double reach_of(Kernel kernel) {
  switch (kernel) {
    case Kernel::Impulse: return 0;
    case Kernel::Box: return 1;
    case Kernel::Cubic: return 4;
  }
  return 0;
}

// Mitchell-Netravali: B = C = 1/3.
double cubic(double x) {
  constexpr double b = 1 / 3.0;
  constexpr double c = 1 / 3.0;
  const double ax = std::fabs(x);
  if (ax < 1) return ((12 - 9 * b - 6 * c) * ax * ax * ax + (-18 + 12 * b + 6 * c) * ax * ax + (6 - 2 * b)) / 6;
  if (ax < 2)
    return ((-b - 6 * c) * ax * ax * ax + (6 * b + 30 * c) * ax * ax + (-12 * b - 48 * c) * ax + (8 * b + 24 * c)) / 6;
  return 0;
}

double kernel_value(Kernel kernel, double x) {
  switch (kernel) {
    case Kernel::Impulse: return x == 0.0 ? 1.0 : 0.0;
    case Kernel::Box: return 1;
    case Kernel::Cubic: return cubic(x);
  }
  return 0;
}

// The tolerance absorbs the rounding of the divisions that produce scales and offsets.
bool is_whole(double value) { return std::abs(value - std::round(value)) < 1e-9; }

// Shrinking widens the cubic to the output's pixel size; enlarging
// interpolates with it; a 1:1 axis on whole pixels is copied.
Kernels kernels_for(double source_per_pixel, double source_offset) {
  if (is_whole(source_per_pixel - 1) && is_whole(source_offset)) return {Kernel::Impulse, Kernel::Box};
  if (source_per_pixel > 1) return {Kernel::Impulse, Kernel::Cubic};
  return {Kernel::Cubic, Kernel::Impulse};
}

// Positions and weights in 16.16 fixed point, as the earlier pixman-based
// resampler had them: the outputs stay what they were, bit for bit.
using Fixed = std::int32_t;
constexpr Fixed kFixedOne = 1 << 16;
constexpr int kPhases = 1 << kSubsampleBits;
constexpr int kPhaseShift = 16 - kSubsampleBits;

Fixed to_fixed(double value) { return static_cast<Fixed>(std::lround(value * 65536.0)); }

// The weight of the source pixel whose centre is `pos` pixels from the
// sampling point: one kernel is an impulse, so the convolution of the two is
// the other kernel at that distance (the sampling kernel widened by `scale`).
double tap_weight(Kernels kernels, double scale, double pos) {
  const double reconstruct_low = -reach_of(kernels.reconstruct) / 2.0;
  const double reconstruct_high = reconstruct_low + reach_of(kernels.reconstruct);
  const double sample_low = pos - scale * reach_of(kernels.sample) / 2.0;
  const double sample_high = sample_low + scale * reach_of(kernels.sample);
  if (!(reconstruct_high >= sample_low && reconstruct_low <= sample_high)) return 0;
  const double low = sample_low > reconstruct_low ? sample_low : reconstruct_low;
  if (kernels.reconstruct == Kernel::Impulse) return kernel_value(kernels.sample, (low - pos) * (1.0 / scale));
  return kernel_value(kernels.reconstruct, low);
}

// One axis's filter: `taps` weights for each of kPhases sub-pixel phases,
// each phase's weights summing to exactly kFixedOne.
struct AxisFilter {
  int taps = 1;
  std::vector<Fixed> weights;  // phase by phase
};

AxisFilter make_filter(Kernels kernels, double scale) {
  AxisFilter filter;
  filter.taps = static_cast<int>(std::ceil(reach_of(kernels.reconstruct) + scale * reach_of(kernels.sample)));
  filter.weights.resize(static_cast<std::size_t>(filter.taps * kPhases));
  const double step = 1.0 / kPhases;
  for (int phase = 0; phase < kPhases; ++phase) {
    const double frac = step / 2.0 + phase * step;
    const int first = static_cast<int>(std::ceil(frac - filter.taps / 2.0 - 0.5));
    Fixed* weights = &filter.weights[static_cast<std::size_t>(phase * filter.taps)];
    double total = 0;
    for (int tap = 0; tap < filter.taps; ++tap) {
      const double weight = tap_weight(kernels, scale, first + tap + 0.5 - frac);
      weights[tap] = static_cast<Fixed>(std::floor(weight * 65536.0 + 0.5));
      total += weights[tap];
    }
    // Normalised with the rounding errors carried along; what remains goes to the first tap.
    const double normaliser = 65536.0 / total;
    Fixed new_total = 0;
    double carried = 0;
    for (int tap = 0; tap < filter.taps; ++tap) {
      const double value = weights[tap] * normaliser + carried;
      const auto rounded = static_cast<Fixed>(std::floor(value + 0.5));
      carried = value - rounded;
      new_total += rounded;
      weights[tap] = rounded;
    }
    weights[0] += kFixedOne - new_total;
  }
  return filter;
}

// Along one axis: picture position = offset + per_pixel * output position.
struct AxisMap {
  // The defaults are the identity, which each pass uses for the axis it leaves alone.
  double source_per_pixel = 1;
  double source_offset = 0;
};

// One axis resampled: where each output pixel's taps start in the source
// (before clamping to its edges) and which phase's weights they take.
struct AxisTaps {
  AxisFilter filter;
  std::vector<int> first;
  std::vector<int> phase;
};

AxisTaps taps_for(AxisMap map, int outputs) {
  const Fixed per_pixel = to_fixed(map.source_per_pixel);
  const Fixed offset = to_fixed(map.source_offset);
  AxisTaps axis{make_filter(kernels_for(map.source_per_pixel, map.source_offset),
                            std::fabs(static_cast<double>(per_pixel) / 65536.0)),
                {},
                {}};
  const Fixed centring = ((axis.filter.taps << 16) - kFixedOne) >> 1;
  // The first output pixel's centre, half a pixel in, rounded as 16.16 arithmetic rounds it.
  Fixed position = offset + static_cast<Fixed>((std::int64_t{per_pixel} * (kFixedOne / 2) + 0x8000) >> 16);
  for (int i = 0; i < outputs; ++i, position += per_pixel) {
    // The middle of the nearest phase, so that the weights line up with the pixels.
    const Fixed at = ((position >> kPhaseShift) << kPhaseShift) + ((1 << kPhaseShift) >> 1);
    axis.phase.push_back((at & 0xFFFF) >> kPhaseShift);
    axis.first.push_back((at - 1 - centring) >> 16);
  }
  return axis;
}

std::uint8_t channel_total(std::int32_t sum) {
  return static_cast<std::uint8_t>(std::clamp((sum + 0x8000) >> 16, 0, 255));
}

const Fixed* weights_of(const AxisTaps& axis, std::size_t output) {
  return &axis.filter.weights[static_cast<std::size_t>(axis.phase[output] * axis.filter.taps)];
}

// Beyond its edges the picture continues with its edge pixels, not with black.
std::size_t clamped(int at, int length) { return static_cast<std::size_t>(std::clamp(at, 0, length - 1)); }

// Each row of `from` (`width` wide) resampled across into a row of `to`.
void resample_across(const AxisTaps& axis, const RgbPixel* from, int width, RgbPixel* to) {
  for (std::size_t i = 0; i < axis.first.size(); ++i) {
    const Fixed* weights = weights_of(axis, i);
    std::int32_t red = 0, green = 0, blue = 0;
    for (int tap = 0; tap < axis.filter.taps; ++tap) {
      if (weights[tap] == 0) continue;
      const RgbPixel pixel = from[clamped(axis.first[i] + tap, width)];
      red += red_of(pixel) * weights[tap];
      green += green_of(pixel) * weights[tap];
      blue += blue_of(pixel) * weights[tap];
    }
    to[i] = pack_rgb(channel_total(red), channel_total(green), channel_total(blue));
  }
}

// Row i of the output from the rows of `from` (`columns` wide, `height`
// high) under its taps, a whole row at a time.
void resample_down(const AxisTaps& axis, const std::vector<RgbPixel>& from, int columns, int height,
                   std::size_t output, RgbPixel* to) {
  const auto width = static_cast<std::size_t>(columns);
  std::vector<std::int32_t> sums(3 * width, 0);
  const Fixed* weights = weights_of(axis, output);
  for (int tap = 0; tap < axis.filter.taps; ++tap) {
    if (weights[tap] == 0) continue;
    const RgbPixel* row = &from[clamped(axis.first[output] + tap, height) * width];
    for (std::size_t x = 0; x < width; ++x) {
      sums[3 * x] += red_of(row[x]) * weights[tap];
      sums[3 * x + 1] += green_of(row[x]) * weights[tap];
      sums[3 * x + 2] += blue_of(row[x]) * weights[tap];
    }
  }
  for (std::size_t x = 0; x < width; ++x)
    to[x] = pack_rgb(channel_total(sums[3 * x]), channel_total(sums[3 * x + 1]), channel_total(sums[3 * x + 2]));
}

// The widest blocks whose height, a whole number near width / 1.2, still fits.
std::optional<Placement> in_blocks(int picture_width, int picture_height) {
  // Counting down makes the first fit the widest. A 64 x 64 picture starts at 5 columns by 4 rows,
  // which needs 256 rows; 4 by 3 needs 192 and is taken, at left 32 and top 4. The width is a
  // divisor here, so it must not be 0.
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
    // Drawing in blocks does not use these two, but least_scale_for does.
    place.source_per_column = 1.0 / columns;
    place.source_per_row = 1.0 / rows;
    return place;
  }
  return std::nullopt;
}

// Integer division picks the source pixel: with blocks 3 rows high, rows 6 to 8 all read picture
// row 2. The placed size is an exact multiple of the block, so the reads stay inside the picture.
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
      // The scale is in column widths per picture pixel, and the smaller one lets both sides fit.
      // For 640 x 400 it is min(0.5, 0.6) = 0.5, giving 320 columns and 400 * 0.5 / 1.2 = 167
      // rows, with top at 16.
      const double scale = std::min(kScreenWidth / width, kSquareRows / height);
      // The lower bound matters for extreme shapes: a 1 x 1000 picture would round to 0 columns,
      // and the width is divided by that count below.
      place.columns = std::clamp(static_cast<int>(std::lround(width * scale)), 1, kScreenWidth);
      place.rows = std::clamp(static_cast<int>(std::lround(height * scale / kScreenPixelAspect)), 1, kScreenHeight);
      place.left = (kScreenWidth - place.columns) / 2;
      place.top = (kScreenHeight - place.rows) / 2;
      // Taken from the rounded size rather than from the scale, so that the rectangle spans
      // exactly the whole picture.
      place.source_per_column = width / place.columns;
      place.source_per_row = height / place.rows;
      break;
    }
    case Fit::Cover: {
      // The larger scale leaves no gap, and the overhang is cropped equally on both sides. For 640
      // x 400 it is 0.6: the screen shows 533.3 picture columns, starting at 53.3, and all 400
      // rows.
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
  // The axis with fewer source pixels per screen pixel sets the limit. A contained 1600 x 1200
  // picture has 5 per column and 6 per row, so 2 / 5 = 0.4 is enough. For pictures that get
  // enlarged the result is above 1.
  return kResamplerMargin / std::min(place.source_per_column, place.source_per_row);
}

Picture fit_to_screen(const Picture& picture, Fit fit, RgbPixel surround) {
  const Placement place = place_on_screen(picture.width, picture.height, fit);
  Picture screen{kScreenWidth, kScreenHeight, std::vector<RgbPixel>(kScreenWidth * kScreenHeight, surround), "screen"};
  if (place.in_blocks()) {
    enlarge_in_blocks(picture, place, screen);
    return screen;
  }
  // Two passes, across and then down, cost the sum of the filter widths per
  // pixel rather than their product.
  const AxisTaps across = taps_for({place.source_per_column, place.source_left}, place.columns);
  const auto columns = static_cast<std::size_t>(place.columns);
  std::vector<RgbPixel> narrowed(columns * static_cast<std::size_t>(picture.height));
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y)
    resample_across(across, &picture.pixels[y * static_cast<std::size_t>(picture.width)], picture.width,
                    &narrowed[y * columns]);
  const AxisTaps down = taps_for({place.source_per_row, place.source_top}, place.rows);
  for (std::size_t y = 0; y < static_cast<std::size_t>(place.rows); ++y)
    resample_down(down, narrowed, place.columns, picture.height, y,
                  &screen.pixels[(static_cast<std::size_t>(place.top) + y) * kScreenWidth +
                                 static_cast<std::size_t>(place.left)]);
  return screen;
}

}  // namespace relief::tool
