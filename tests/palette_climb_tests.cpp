// Whether a palette climbs in brightness the way the sweep needs, judged on
// the levels the DAC shows.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/vga/screen_format.h"
#include "tools/logo/palette_climb.h"

namespace relief {
namespace {

TEST(PaletteClimb, MeasuresTheDeepestFallBelowAnEarlierEntry) {
  DacLevels levels{};
  for (std::size_t i = 0; i < 256; ++i)
    levels[3 * i] = levels[3 * i + 1] = levels[3 * i + 2] = static_cast<std::uint8_t>(i / 4);
  EXPECT_TRUE(tool::measure_climb(levels).climbs);
  EXPECT_EQ(tool::measure_climb(levels).dips, 0);

  levels[3 * 201 + 2] =
      static_cast<std::uint8_t>(levels[3 * 201 + 2] - 1);  // one level less blue than entry 200: a rounding dip
  tool::PaletteClimb climb = tool::measure_climb(levels);
  EXPECT_TRUE(climb.climbs);
  EXPECT_EQ(climb.dips, 1);

  levels[3 * 120] = levels[3 * 120 + 1] = levels[3 * 120 + 2] = 10;  // a real fall: from 29 to 10
  climb = tool::measure_climb(levels);
  EXPECT_FALSE(climb.climbs);
  EXPECT_EQ(climb.deepest_entry, 120u);
  EXPECT_EQ(climb.deepest_below, 116u);
  EXPECT_DOUBLE_EQ(climb.deepest_fall_levels, 19.0);
  EXPECT_DOUBLE_EQ(climb.last_levels, 63.0);
}

TEST(PaletteClimb, JudgesTheLevelsTheDacShows) {
  // 64 and up show as their low 6 bits: a palette of 60, 61, ... 67 falls to 0 at 64.
  DacLevels levels{};
  for (std::size_t i = 0; i < 256; ++i)
    levels[3 * i] = levels[3 * i + 1] = levels[3 * i + 2] =
        static_cast<std::uint8_t>(std::min<std::size_t>(60 + i, 255));
  const tool::PaletteClimb climb = tool::measure_climb(levels);
  EXPECT_FALSE(climb.climbs);
  EXPECT_EQ(climb.deepest_entry, 4u);
}

}  // namespace
}  // namespace relief
