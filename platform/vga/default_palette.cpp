// The palette that the VGA BIOS loads with mode 13: the 16 EGA colours, 16
// greys, nine 24-hue rings (three intensities, three saturations each), and
// eight black entries.
#include "platform/vga/vga_adapter.h"

namespace relief {

namespace {

using Levels5 = std::array<std::uint8_t, 5>;

// Walks the hue circle blue, magenta, red, yellow, green, cyan in 24 steps,
// with channels taken from five levels between the ring's low and high.
void add_hue_ring(DacLevels& dac, std::size_t& entry, const Levels5& level) {
  struct Step { std::uint8_t r, g, b; };
  static constexpr std::array<Step, 24> kRing = {{
      {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
      {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
      {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
  }};
  for (const Step& step : kRing) {
    dac[entry * 3 + 0] = level[step.r];
    dac[entry * 3 + 1] = level[step.g];
    dac[entry * 3 + 2] = level[step.b];
    ++entry;
  }
}

DacLevels make_default_palette() {
  DacLevels dac{};
  static constexpr std::array<std::uint8_t, 48> kEgaColours = {
      0,  0,  0,  0,  0,  42, 0,  42, 0,  0,  42, 42, 42, 0,  0,  42, 0,  42, 42, 21, 0,  42, 42, 42,
      21, 21, 21, 21, 21, 63, 21, 63, 21, 21, 63, 63, 63, 21, 21, 63, 21, 63, 63, 63, 21, 63, 63, 63};
  static constexpr std::array<std::uint8_t, 16> kGreys = {0,  5,  8,  11, 14, 17, 20, 24,
                                                          28, 32, 36, 40, 45, 50, 56, 63};
  static constexpr std::array<Levels5, 9> kRings = {{
      {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
  }};
  std::size_t entry = 0;
  for (std::size_t i = 0; i < kEgaColours.size(); ++i) dac[i] = kEgaColours[i];
  entry = 16;
  for (std::uint8_t grey : kGreys) {
    dac[entry * 3 + 0] = dac[entry * 3 + 1] = dac[entry * 3 + 2] = grey;
    ++entry;
  }
  for (const Levels5& ring : kRings) add_hue_ring(dac, entry, ring);
  return dac;  // entries 248 to 255 stay black
}

}  // namespace

const DacLevels& default_vga_palette() {
  static const DacLevels kPalette = make_default_palette();
  return kPalette;
}

}  // namespace relief
