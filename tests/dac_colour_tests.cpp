// The DAC's 6-bit levels on an 8-bit display and back: the one conversion
// that the window, the page, the recordings and the logo files share.
#include "platform/vga/dac_colour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace relief {
namespace {

TEST(DacColour, SixBitLevelsSpanTheEightBitRangeEvenly) {
  for (int level = 0; level < 64; ++level) {
    const int expected = (level * 255 + 31) / 63;
    EXPECT_EQ(dac_level_to_8bit(static_cast<std::uint8_t>(level)), expected) << level;
    EXPECT_LE(std::abs(dac_level_to_8bit(static_cast<std::uint8_t>(level)) - level * 255.0 / 63), 0.5) << level;
  }
  EXPECT_EQ(dac_level_to_8bit(0), 0);
  EXPECT_EQ(dac_level_to_8bit(63), 255);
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
