// Colour mode: libimagequant's palette, renumbered in order of brightness.
#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "tools/base/tool_errors.h"
#include "tools/logo/brightness.h"
#include "tools/logo/logo_bytes.h"
#include "tools/logo/logo_making.h"
#include "tools/logo/ramp_palette.h"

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

// The brightest entry a colour may take: the picture's brightest pixel's own,
// so that the palette above it climbs to white.
int top_entry(const Picture& screen) {
  std::uint8_t top = 0;
  for (RgbPixel pixel : screen.pixels) top = std::max(top, brightness(pixel));
  return top;
}

// As many colours as there are entries up to `top`, so that each has one;
// the quantizer wants two at least.
Quantized quantize(const Picture& screen, int top) {
  std::vector<liq_color> rgba(screen.pixels.size());
  std::transform(screen.pixels.begin(), screen.pixels.end(), rgba.begin(), [](RgbPixel p) {
    return liq_color{red_of(p), green_of(p), blue_of(p), 255};
  });
  Owned<liq_attr> attr(liq_attr_create());
  if (!attr || liq_set_max_colors(attr.get(), std::max(2, top + 1)) != LIQ_OK)
    throw ToolError("cannot set up libimagequant");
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

// Each colour takes an entry of its own, as near its own brightness as the
// others allow, so that the heights follow the picture's brightness as in
// ramp mode, with the small steps of a smooth gradient rather than even steps
// by rank. Colours crowded about one brightness take neighbouring entries in
// their order: up from their own where there is room, down below it where
// they reach `top`.
std::vector<int> entries_by_brightness(const std::vector<liq_color>& colours, const std::vector<std::size_t>& order,
                                       int top) {
  std::vector<int> entries(order.size());
  int previous = -1;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const liq_color& c = colours[order[k]];
    entries[k] = std::max((weighted_brightness(c.r, c.g, c.b) + 500) / 1000, previous + 1);
    previous = entries[k];
  }
  int next = std::max(top, static_cast<int>(order.size()) - 1) + 1;
  for (std::size_t k = order.size(); k-- > 0;) {
    entries[k] = std::min(entries[k], next - 1);
    next = entries[k];
  }
  return entries;
}

}  // namespace

Logo colour_logo(const Picture& screen) {
  const int top = top_entry(screen);
  const Quantized quantized = quantize(screen, top);
  const std::vector<std::size_t> order = order_by_brightness(quantized.colours);
  const std::vector<int> entries = entries_by_brightness(quantized.colours, order, top);

  // The entries between two colours blend them. Below the darkest the
  // palette climbs from black, and above the brightest to white: the sweep
  // shows its light through entries 0 to 250, and its highlight should shine
  // even where the picture's brightest colour is dull.
  std::vector<RampStop> stops;
  if (entries.front() > 0) stops.push_back({"black", 0, 0, 0, 0});
  std::array<std::uint8_t, 256> new_index{};
  for (std::size_t k = 0; k < order.size(); ++k) {
    const liq_color& c = quantized.colours[order[k]];
    new_index[order[k]] = static_cast<std::uint8_t>(entries[k]);
    stops.push_back({"", c.r, c.g, c.b, static_cast<double>(entries[k])});
  }
  if (entries.back() < kLastEntry) stops.push_back({"white", 255, 255, 255, kLastEntry});

  Logo logo{std::vector<std::uint8_t>(quantized.indices.size()), dac_levels_from_colours(ramp_colours(stops))};
  std::transform(quantized.indices.begin(), quantized.indices.end(), logo.pixels.begin(),
                 [&](std::uint8_t index) { return new_index[index]; });
  return logo;
}

}  // namespace relief::tool
