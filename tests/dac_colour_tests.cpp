// The DAC's 6-bit levels on an 8-bit display and back: the one conversion
// that the window, the page, the recordings and the logo files share.
#include "platform/vga/dac_colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>

namespace relief {
namespace {

TEST(DacColour, SixBitLevelsSpanTheEightBitRangeEvenly) {
  // level * 255 / 63, worked out by hand and rounded: 4.05, 8.10, 125.48, 129.52, 250.95.
  const std::pair<std::uint8_t, std::uint8_t> known[] = {{0, 0},     {1, 4},     {2, 8},  {31, 125},
                                                         {32, 130}, {62, 251}, {63, 255}};
  for (auto [level, channel] : known) EXPECT_EQ(dac_level_to_8bit(level), channel) << int{level};
  for (int level = 0; level < 64; ++level) {
    const int channel = dac_level_to_8bit(static_cast<std::uint8_t>(level));
    EXPECT_LE(std::abs(channel - level * 255.0 / 63), 0.5) << level;
    if (level > 0) {
      EXPECT_GT(channel, dac_level_to_8bit(static_cast<std::uint8_t>(level - 1))) << level;
    }
  }
  // The DAC keeps six bits of what is written to it.
  EXPECT_EQ(dac_level_to_8bit(64 + 5), dac_level_to_8bit(5));
  EXPECT_EQ(dac_level_to_8bit(0xFF), 255);
}

TEST(DacColour, EachEightBitChannelGoesToItsNearestLevel) {
  for (int level = 0; level < 64; ++level) {
    EXPECT_EQ(dac_level_from_8bit(dac_level_to_8bit(static_cast<std::uint8_t>(level))), level) << level;
  }
  for (int channel = 0; channel < 256; ++channel) {
    const int level = dac_level_from_8bit(static_cast<std::uint8_t>(channel));
    EXPECT_LE(std::abs(channel * 63.0 / 255 - level), 0.5) << channel;
  }
  EXPECT_EQ(dac_level_from_8bit(255), 63);
}

}  // namespace
}  // namespace relief
