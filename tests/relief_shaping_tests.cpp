// Shaping the heights: bevel raises flat shapes on rims of exact Euclidean
// width, soft smooths fine detail and keeps large areas in their order, and
// the choice between them follows the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/logo/relief_shaping.h"
#include "tools/tool_support.h"

namespace relief {
namespace {

using tool::Placement;

constexpr int kColumns = 320;
constexpr int kRows = 200;

std::size_t at(int x, int y) { return static_cast<std::size_t>(y * kColumns + x); }

template <typename HeightAt>
std::vector<std::uint8_t> plane(HeightAt height_at) {
  std::vector<std::uint8_t> heights(kColumns * kRows);
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) heights[at(x, y)] = static_cast<std::uint8_t>(height_at(x, y));
  }
  return heights;
}

// A 60 x 40 block at 200 on a ground of 50, columns 100 to 159, rows 80 to 119.
std::vector<std::uint8_t> raised_block() {
  return plane([](int x, int y) { return x >= 100 && x < 160 && y >= 80 && y < 120 ? 200 : 50; });
}

// Camera-like noise, -10 to 10, from a hash of the position.
int noise(int x, int y) { return static_cast<int>((static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u) >> 7) % 21 - 10; }

TEST(Bevel, RaisesABlockFromItsEdgeAndKeepsItsTopAndTheGround) {
  std::vector<std::uint8_t> heights = raised_block();
  const std::vector<std::uint8_t> before = heights;
  tool::bevel_heights(heights, 4);
  for (std::size_t i = 0; i < heights.size(); ++i) ASSERT_LE(heights[i], before[i]) << "never higher, pixel " << i;
  EXPECT_EQ(heights[at(99, 100)], 50) << "the ground stays where it was";
  EXPECT_EQ(heights[at(10, 10)], 50);
  EXPECT_EQ(heights[at(130, 100)], 200) << "the top, further than 4 pixels from the edge, keeps its height";
  EXPECT_EQ(heights[at(104, 100)], 200) << "4.5 pixels from the edge";
  // Across the left edge on row 100: a climb of several steps, each well below the sweep's limit of 124.
  int previous = heights[at(99, 100)];
  for (int x = 100; x <= 104; ++x) {
    const int here = heights[at(x, 100)];
    EXPECT_GT(here, previous) << "rising at column " << x;
    EXPECT_LT(here - previous, 70) << "a slope, not a cliff, at column " << x;
    previous = here;
  }
  // Rims on all four sides alike.
  EXPECT_EQ(heights[at(101, 100)], heights[at(158, 100)]);
  EXPECT_EQ(heights[at(130, 81)], heights[at(130, 118)]);
  EXPECT_EQ(heights[at(101, 100)], heights[at(130, 81)]);
}

TEST(Bevel, TheRimFollowsTheEuclideanDistanceToTheNearestLowerPixel) {
  // One low pixel in a high field: every height depends only on the distance from it.
  std::vector<std::uint8_t> heights = plane([](int x, int y) { return x == 160 && y == 100 ? 0 : 250; });
  tool::bevel_heights(heights, 8);
  const auto expected = [](double distance) {
    const double t = std::clamp((distance - 0.5) / 8, 0.0, 1.0);
    return static_cast<int>(std::lround(250 * t * t * (3 - 2 * t)));
  };
  struct Case {
    int dx, dy;
  };
  for (const Case c : {Case{1, 0}, Case{0, -1}, Case{1, 1}, Case{3, 4}, Case{-4, 3}, Case{0, 5}, Case{5, 0},
                       Case{6, 6}, Case{8, 1}, Case{0, 9}}) {
    const double distance = std::hypot(c.dx, c.dy);
    EXPECT_EQ(heights[at(160 + c.dx, 100 + c.dy)], expected(distance)) << c.dx << ", " << c.dy;
  }
  EXPECT_EQ(heights[at(160, 100)], 0) << "the lowest pixel has nothing below it";
  EXPECT_EQ(heights[at(163, 104)], heights[at(165, 100)]) << "(3, 4) is as far as (5, 0)";
}

TEST(Bevel, NestedLevelsEachGetARimAndKeepTheirOrder) {
  // A ring of 120 around a core of 240 on a ground of 0: the core's rim climbs from 120, not from 0.
  std::vector<std::uint8_t> heights = plane([](int x, int y) {
    const double r = std::hypot(x - 160, y - 100);
    return r < 30 ? 240 : r < 60 ? 120 : 0;
  });
  tool::bevel_heights(heights, 4);
  EXPECT_EQ(heights[at(160, 100)], 240);
  EXPECT_EQ(heights[at(160 + 45, 100)], 120) << "the ring's middle keeps its level";
  EXPECT_EQ(heights[at(160 + 70, 100)], 0);
  for (int x = 160 + 26; x <= 160 + 29; ++x) {
    EXPECT_GE(heights[at(x, 100)], 120) << "the core's rim stays above the ring at column " << x;
  }
  for (int x = 160; x < 160 + 70; ++x) EXPECT_GE(heights[at(x, 100)], heights[at(x + 1, 100)]) << x;
}

TEST(Soft, KeepsLargeAreasInTheirOrderAndTheirLevels) {
  const int levels[] = {30, 90, 150, 220};
  std::vector<std::uint8_t> heights = plane([&](int x, int) { return levels[x / 80]; });
  tool::soften_heights(heights, 1);
  for (int band = 0; band < 4; ++band) {
    for (int x = band * 80 + 4; x < band * 80 + 76; ++x) {
      ASSERT_EQ(heights[at(x, 100)], levels[band]) << "inside band " << band << ", column " << x;
    }
  }
  for (int x = 1; x < kColumns; ++x) ASSERT_GE(heights[at(x, 50)], heights[at(x - 1, 50)]) << "still climbing at " << x;
  EXPECT_GT(heights[at(80, 50)], 30) << "the step is spread over its neighbours";
  EXPECT_LT(heights[at(80, 50)], 90);
  EXPECT_EQ(heights[at(0, 0)], 30) << "the screen's edges are neither darkened nor brightened";
  EXPECT_EQ(heights[at(319, 199)], 220);
}

TEST(Soft, SmoothsFineNoiseThatWouldBeGrain) {
  std::vector<std::uint8_t> heights = plane([](int x, int y) { return 128 + noise(x, y); });
  const auto roughness = [](const std::vector<std::uint8_t>& h) {
    long sum = 0;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x + 1 < kColumns; ++x) sum += std::abs(h[at(x + 1, y)] - h[at(x, y)]);
    }
    return static_cast<double>(sum) / (kRows * (kColumns - 1));
  };
  const double before = roughness(heights);
  tool::soften_heights(heights, 1);
  EXPECT_LT(roughness(heights), before / 3) << "from " << before;
}

TEST(ReliefChoice, AutoBevelsFlatShapesAndSoftensDetail) {
  const Placement whole;
  const tool::ReliefChoice shapes = tool::choose_relief(tool::Relief::Auto, std::nullopt, raised_block(), whole);
  EXPECT_EQ(shapes.relief, tool::Relief::Bevel);
  EXPECT_EQ(shapes.width, tool::kDefaultBevelWidth);
  EXPECT_NE(shapes.reason.find("flat"), std::string::npos) << shapes.reason;

  const std::vector<std::uint8_t> photo = plane([](int x, int y) { return 60 + x / 3 + noise(x, y); });
  const tool::ReliefChoice detail = tool::choose_relief(tool::Relief::Auto, std::nullopt, photo, whole);
  EXPECT_EQ(detail.relief, tool::Relief::Soft);
  EXPECT_EQ(detail.width, tool::kDefaultSoftWidth);

  // Black bars round a photo are not the photo: only the placed part is measured.
  std::vector<std::uint8_t> letterboxed = photo;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      if (x < 60 || x >= 260) letterboxed[at(x, y)] = 0;
    }
  }
  Placement middle;
  middle.left = 60;
  middle.columns = 200;
  EXPECT_EQ(tool::choose_relief(tool::Relief::Auto, std::nullopt, letterboxed, middle).relief, tool::Relief::Soft);

  const tool::ReliefChoice asked = tool::choose_relief(tool::Relief::Bevel, 2.5, photo, whole);
  EXPECT_EQ(asked.relief, tool::Relief::Bevel);
  EXPECT_EQ(asked.width, 2.5);
  EXPECT_EQ(tool::choose_relief(tool::Relief::None, std::nullopt, photo, whole).width, 0);
}

TEST(ReliefChoice, RefusesWidthsOutOfRangeAndAWidthForNone) {
  const Placement whole;
  const std::vector<std::uint8_t> heights = raised_block();
  struct Case {
    tool::Relief relief;
    double width;
    const char* message;
  };
  for (const Case& c : {Case{tool::Relief::Bevel, 0, "--relief-width must be 0.5 to 24 pixels, not 0"},
                        Case{tool::Relief::Soft, 24.5, "--relief-width must be 0.5 to 24 pixels, not 24.5"},
                        Case{tool::Relief::Auto, -1, "--relief-width must be 0.5 to 24 pixels, not -1"},
                        Case{tool::Relief::Bevel, std::nan(""), "--relief-width must be 0.5 to 24 pixels, not nan"},
                        Case{tool::Relief::None, 3, "--relief-width goes with --relief auto, bevel or soft only"}}) {
    try {
      tool::choose_relief(c.relief, c.width, heights, whole);
      ADD_FAILURE() << "accepted " << c.width;
    } catch (const tool::ToolError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace relief
