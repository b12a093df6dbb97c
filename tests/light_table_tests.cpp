// The light table: a cone of light 250 at (125, 125), 0 from a distance of 125.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "intro/phases.h"
#include "tests/support/fakes.h"

namespace relief {
namespace {

// Checks the table that buildLightTable fills, first at hand-picked entries and then against a
// closed formula for every entry. The table is built on first use and copied out of an IntroState
// that dies with the lambda, so the tests share one read-only table and read it through entry. The
// build gets a NoRunTime and an adapter on a virtual clock, just enough to construct the state.
const LightTable& built_table() {
  static const LightTable table = [] {
    test::NoRunTime run_time;
    VirtualClock clock;
    VgaAdapter adapter(clock);
    IntroState state(run_time, adapter);
    buildLightTable(state);
    return state.lightTable;
  }();
  return table;
}

int entry(int i, int j) { return built_table()[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; }

TEST(LightTable, TellingValues) {
  const int columns[] = {0, 1, 25, 50, 75, 100, 110, 120, 124, 125};
  const int expected[10][10] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 2, 2, 2},
      {0, 0, 0, 0, 26, 44, 48, 50, 50, 50},
      {0, 0, 0, 38, 70, 92, 97, 100, 100, 100},
      {0, 0, 26, 70, 109, 138, 146, 150, 150, 150},
      {0, 0, 44, 92, 138, 179, 192, 199, 200, 200},
      {0, 0, 48, 97, 146, 192, 208, 218, 220, 220},
      {0, 2, 50, 100, 150, 199, 218, 236, 240, 240},
      {0, 2, 50, 100, 150, 200, 220, 240, 247, 248},
      {0, 2, 50, 100, 150, 200, 220, 240, 248, 250},
  };
  // For example, 50 and 75 lie 75 and 50 short of the centre: 2 * sqrt(8125) is 180.28, which
  // rounds to 180 and leaves 70.
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      EXPECT_EQ(entry(columns[row], columns[column]), expected[row][column])
          << "entry (" << columns[row] << ", " << columns[column] << ")";
    }
  }
  EXPECT_EQ(entry(6, 97), 6) << "5.5005, the closest any entry comes to a rounding boundary";
  EXPECT_EQ(entry(97, 6), 6);
}

TEST(LightTable, Diagonal) {
  const std::pair<int, int> diagonal[] = {{36, 0},  {37, 1},   {38, 4},   {40, 10},  {50, 38},  {60, 66},  {70, 94},
                                          {80, 123}, {90, 151}, {100, 179}, {110, 208}, {120, 236}, {124, 247}, {125, 250}};
  for (auto [k, value] : diagonal) EXPECT_EQ(entry(k, k), value) << k;
}

TEST(LightTable, EqualsTheClosedFormEverywhere) {
  int zeros = 0;
  std::set<int> values;
  for (int i = 0; i < kLightTableSize; ++i) {
    for (int j = 0; j < kLightTableSize; ++j) {
      const int squared = (125 - i) * (125 - i) + (125 - j) * (125 - j);
      const int expected = std::max(0, 250 - static_cast<int>(std::lround(2 * std::sqrt(squared))));
      ASSERT_EQ(entry(i, j), expected) << i << ", " << j;
      ASSERT_EQ(entry(i, j), entry(j, i));
      // An entry becomes 0 once twice the distance rounds to 250, that is from 124.75 on. The
      // square of 124.75 is 15562.56, so 15563 is the first whole sum of squares that gives 0.
      EXPECT_EQ(entry(i, j) == 0, squared >= 15563) << i << ", " << j;
      zeros += entry(i, j) == 0;
      values.insert(entry(i, j));
    }
  }
  EXPECT_EQ(zeros, 3531);
  EXPECT_EQ(values.size(), 249u);
  // 245 would need a squared distance of 6 or 7, and neither is a sum of two squares; 249 would
  // need one between 0 and 1. That leaves 251 - 2 = 249 different values.
  EXPECT_FALSE(values.contains(245));
  EXPECT_FALSE(values.contains(249));
}

}  // namespace
}  // namespace relief
