// Colour mode: libimagequant's palette, renumbered in order of brightness.
#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "tools/cli/tool_support.h"
#include "tools/logo/brightness.h"
#include "tools/logo/logo_files.h"
#include "tools/logo/logo_making.h"

namespace relief::tool {

namespace {

struct QuantizerDeleter {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
  void operator()(liq_image* image) const { liq_image_destroy(image); }
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};
template <typename T>
using Owned = std::unique_ptr<T, QuantizerDeleter>;

struct Quantized {
  std::vector<std::uint8_t> indices;
  std::vector<liq_color> colours;
};

Quantized quantize(const Picture& screen) {
  std::vector<liq_color> rgba(screen.pixels.size());
  std::transform(screen.pixels.begin(), screen.pixels.end(), rgba.begin(), [](RgbPixel p) {
    return liq_color{red_of(p), green_of(p), blue_of(p), 255};
  });
  Owned<liq_attr> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), 256) != LIQ_OK) throw ToolError("cannot set up libimagequant");
  Owned<liq_image> image(liq_image_create_rgba(attr.get(), rgba.data(), screen.width, screen.height, 0));
  liq_result* raw_result = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &raw_result) != LIQ_OK) {
    throw ToolError("libimagequant could not choose the colours");
  }
  Owned<liq_result> result(raw_result);
  liq_set_dithering_level(result.get(), 0);
  Quantized quantized{std::vector<std::uint8_t>(screen.pixels.size()), {}};
  if (liq_write_remapped_image(result.get(), image.get(), quantized.indices.data(), quantized.indices.size()) !=
      LIQ_OK) {
    throw ToolError("libimagequant could not map the picture to its colours");
  }
  // Remapping refines the palette, so it is read afterwards.
  const liq_palette* palette = liq_get_palette(result.get());
  quantized.colours.assign(palette->entries, palette->entries + palette->count);
  return quantized;
}

// Quantizer indices in order of brightness, ties in the quantizer's order, so
// that heights follow the picture's brightness. Rounding to 6-bit levels can
// then dip the shown brightness by less than a level here and there.
std::vector<std::size_t> order_by_brightness(const std::vector<liq_color>& colours) {
  std::vector<std::size_t> order(colours.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const liq_color& x = colours[a];
    const liq_color& y = colours[b];
    return weighted_brightness(x.r, x.g, x.b) < weighted_brightness(y.r, y.g, y.b);
  });
  return order;
}

}  // namespace

Logo colour_logo(const Picture& screen) {
  const Quantized quantized = quantize(screen);
  const std::vector<std::size_t> order = order_by_brightness(quantized.colours);
  const std::size_t count = order.size();

  // The k-th darkest colour goes to entry k * 255 / (count - 1).
  std::array<std::uint8_t, 256> new_index{};
  std::vector<std::size_t> placed_at(count);
  for (std::size_t k = 0; k < count; ++k) {
    placed_at[k] =
        count == 1
            ? 0
            : static_cast<std::size_t>(std::lround(255.0 * static_cast<double>(k) / static_cast<double>(count - 1)));
    new_index[order[k]] = static_cast<std::uint8_t>(placed_at[k]);
  }

  std::array<std::uint8_t, kPaletteBytes> colours{};
  for (std::size_t entry = 0; entry < 256; ++entry) {
    const auto next = std::lower_bound(placed_at.begin(), placed_at.end(), entry);
    const std::size_t hi = next == placed_at.end() ? count - 1 : static_cast<std::size_t>(next - placed_at.begin());
    const std::size_t lo = hi == 0 || placed_at[hi] == entry ? hi : hi - 1;
    const liq_color& a = quantized.colours[order[lo]];
    const liq_color& b = quantized.colours[order[hi]];
    const double t =
        lo == hi ? 0 : static_cast<double>(entry - placed_at[lo]) / static_cast<double>(placed_at[hi] - placed_at[lo]);
    const auto mix = [t](std::uint8_t from, std::uint8_t to) {
      return static_cast<std::uint8_t>(std::lround(from + t * (to - from)));
    };
    colours[3 * entry + 0] = mix(a.r, b.r);
    colours[3 * entry + 1] = mix(a.g, b.g);
    colours[3 * entry + 2] = mix(a.b, b.b);
  }

  Logo logo{std::vector<std::uint8_t>(quantized.indices.size()), dac_levels_from_colours(colours)};
  std::transform(quantized.indices.begin(), quantized.indices.end(), logo.pixels.begin(),
                 [&](std::uint8_t index) { return new_index[index]; });
  return logo;
}

}  // namespace relief::tool
