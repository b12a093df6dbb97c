// The block shrink that the picture readers and the page's maker share.
#include "tools/image/block_shrink.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace relief::tool {

namespace {

// Blends a channel with black, rounding to nearest: 200 at alpha 128 gives (25600 + 127) / 255 =
// 100. Alpha 255 returns the channel unchanged and alpha 0 gives 0.
std::uint8_t over_black(std::uint8_t channel, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

// Both sides are widened before multiplying, so the product cannot overflow an int.
std::size_t area(int width, int height) { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }

}  // namespace

int shrink_factor(const LeastScale& least_scale, int stored_width, int stored_height, Orientation orientation,
                  RowOrder order) {
  if (!least_scale || order == RowOrder::WholeAtOnce) return 1;
  // A quarter turn swaps the sides, so the scale is asked for the picture as it will stand, not as
  // it is stored.
  const double least = turns_a_quarter(orientation) ? least_scale(stored_height, stored_width)
                                                    : least_scale(stored_width, stored_height);
  // The factor is rounded down, so the result never gets smaller than needed: a scale of 0.3 gives
  // 3.33, hence 3. The small addend keeps a quotient that lands just under a whole number, such as
  // 2.9999999999, from losing a step.
  return least >= 1 ? 1 : std::max(1, static_cast<int>(std::floor(1 / least + 1e-9)));
}

BlockShrinker::BlockShrinker(int width, int height, int factor)
    : width_(width), factor_(std::max(factor, 1)) {
  picture_.width = shrunk_side(width, factor_);
  picture_.height = shrunk_side(height, factor_);
  picture_.file_width = width;
  picture_.file_height = height;
  picture_.pixels.resize(area(picture_.width, picture_.height));
  picture_.alpha.resize(picture_.pixels.size());
  // Four running sums per output column: red, green, blue and alpha. They start at zero and cover
  // one row of blocks.
  sums_.resize(static_cast<std::size_t>(picture_.width) * 4);
}

// Takes the next stored row, top to bottom. A null alpha means that the whole row is opaque.
void BlockShrinker::add(const RgbPixel* colours, const std::uint8_t* alpha) {
  // Rows beyond the last output row are ignored, which keeps the writes below inside the buffers.
  if (next_row_ >= picture_.height) return;
  const auto columns = static_cast<std::size_t>(width_);
  if (factor_ == 1) {
    const std::size_t at = area(width_, next_row_++);
    RgbPixel* pixels = picture_.pixels.data() + at;
    std::uint8_t* alphas = picture_.alpha.data() + at;
    if (alpha == nullptr) {
      std::copy_n(colours, columns, pixels);
      std::fill_n(alphas, columns, std::uint8_t{255});
      return;
    }
    for (std::size_t x = 0; x < columns; ++x) {
      const std::uint8_t a = alpha[x];
      const RgbPixel colour = colours[x];
      alphas[x] = a;
      opaque_ = opaque_ && a == 255;
      pixels[x] = a == 255 ? colour
                           : pack_rgb(over_black(red_of(colour), a), over_black(green_of(colour), a),
                                      over_black(blue_of(colour), a));
    }
    return;
  }
  // Block by block along the row, so that no pixel needs a division.
  std::uint32_t* sum = sums_.data();
  for (std::size_t start = 0; start < columns; start += static_cast<std::size_t>(factor_), sum += 4) {
    // The last block may be narrower: a width of 10 with factor 4 gives columns 0-3, 4-7 and 8-9.
    const std::size_t end = std::min(columns, start + static_cast<std::size_t>(factor_));
    std::uint32_t red = 0, green = 0, blue = 0, alphas = 0;
    if (alpha == nullptr) {
      for (std::size_t x = start; x < end; ++x) {
        const RgbPixel colour = colours[x];
        red += red_of(colour);
        green += green_of(colour);
        blue += blue_of(colour);
      }
      // Counts each pixel as fully opaque, so rows with and without alpha can share a block.
      alphas = static_cast<std::uint32_t>(255 * (end - start));
    } else {
      for (std::size_t x = start; x < end; ++x) {
        const std::uint8_t a = alpha[x];
        const RgbPixel colour = colours[x];
        // Each colour is blended with black before it is summed, so a transparent pixel adds
        // nothing of its hidden colour to the mean.
        red += over_black(red_of(colour), a);
        green += over_black(green_of(colour), a);
        blue += over_black(blue_of(colour), a);
        alphas += a;
      }
    }
    sum[0] += red;
    sum[1] += green;
    sum[2] += blue;
    sum[3] += alphas;
  }
  if (++rows_in_block_ == factor_) emit();
}

void BlockShrinker::emit() {
  const std::size_t out_row = area(picture_.width, next_row_++);
  for (int x = 0; x < picture_.width; ++x) {
    // Matches the narrower last block in add: for width 10 and factor 4, column 2 has 10 - 8 = 2
    // pixels per row.
    const int columns = std::min(factor_, width_ - x * factor_);
    // Uses the rows really gathered, so a short block at the bottom is averaged over its own
    // pixels and not darkened.
    const auto count = static_cast<std::uint32_t>(columns * rows_in_block_);
    std::uint32_t* sum = &sums_[static_cast<std::size_t>(x) * 4];
    // Adding half the count rounds to nearest: a total of 10 over 4 pixels gives 12 / 4 = 3.
    const auto mean = [count](std::uint32_t total) { return static_cast<std::uint8_t>((total + count / 2) / count); };
    picture_.pixels[out_row + static_cast<std::size_t>(x)] = pack_rgb(mean(sum[0]), mean(sum[1]), mean(sum[2]));
    const std::uint8_t a = mean(sum[3]);
    picture_.alpha[out_row + static_cast<std::size_t>(x)] = a;
    opaque_ = opaque_ && a == 255;
  }
  // The next block row adds onto these sums, so they must start from zero again.
  std::fill(sums_.begin(), sums_.end(), 0);
  rows_in_block_ = 0;
}

// Call once, after the last row: the picture is moved out, which leaves the shrinker spent.
Picture BlockShrinker::finish() {
  // Flushes the last block row when the height is no multiple of the factor; add emits only full
  // ones.
  if (rows_in_block_ > 0) emit();
  Picture picture = std::move(picture_);
  // An empty alpha tells the receiver that every pixel is opaque.
  if (opaque_) picture.alpha.clear();
  if (factor_ > 1) {
    picture.steps.push_back("averaged down " + std::to_string(factor_) + " times while reading, to " +
                            std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                            ", which is all the screen needs");
  }
  return picture;
}

}  // namespace relief::tool
