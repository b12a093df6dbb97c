// Measuring how a palette's brightness rises with the entry index.
#include "tools/logo/palette_climb.h"

#include "tools/logo/brightness.h"

namespace relief::tool {

namespace {

constexpr int kOneLevel = 1000;  // weighted_brightness of one level of grey

// Masking to 6 bits makes a value above 63 wrap rather than saturate: 0x40 counts as 0 here.
int shown_brightness(std::span<const std::uint8_t, kDacLevels> levels, std::size_t entry) {
  return weighted_brightness(levels[3 * entry] & 0x3F, levels[3 * entry + 1] & 0x3F, levels[3 * entry + 2] & 0x3F);
}

}  // namespace

PaletteClimb measure_climb(std::span<const std::uint8_t, kDacLevels> levels) {
  PaletteClimb climb;
  int brightest = shown_brightness(levels, 0);
  std::size_t brightest_entry = 0;
  int previous = brightest;
  int deepest_fall = 0;
  for (std::size_t entry = 1; entry < 256; ++entry) {
    const int here = shown_brightness(levels, entry);
    if (here < previous) ++climb.dips;
    // The fall is measured from the brightest entry so far, not from the previous one, so small
    // dips add up: 30000, 29600, 29200, 28800 is three dips of 400 each, but a deepest fall of
    // 1200. On equal falls the first entry stays.
    if (brightest - here > deepest_fall) {
      deepest_fall = brightest - here;
      climb.deepest_entry = entry;
      climb.deepest_below = brightest_entry;
    }
    if (here > brightest) {
      brightest = here;
      brightest_entry = entry;
    }
    previous = here;
  }
  // Dips alone do not clear this flag: a fall of 999 still counts as climbing, one of 1000 does
  // not.
  climb.climbs = deepest_fall < kOneLevel;
  climb.deepest_fall_levels = static_cast<double>(deepest_fall) / kOneLevel;
  climb.first_levels = static_cast<double>(shown_brightness(levels, 0)) / kOneLevel;
  climb.last_levels = static_cast<double>(shown_brightness(levels, 255)) / kOneLevel;
  return climb;
}

}  // namespace relief::tool
