// Shaping the heights: bevel raises flat shapes on rims of exact Euclidean
// width, soft smooths fine detail and keeps large areas in their order, and
// the choice between them follows the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/base/tool_errors.h"
#include "tools/logo/relief_shaping.h"

namespace relief {
namespace {

using tool::Placement;

// Every height plane here holds kColumns * kRows = 64000 bytes, row after row. The coordinates,
// bands and bars in the tests are worked out for these two sizes, so changing one means redoing
// them.
constexpr int kColumns = 320;
constexpr int kRows = 200;

// Maps (10, 10) to 10 * 320 + 10 = 3210. Nothing is range-checked: column 320 would silently land
// on the next row, so callers stop their loops one short when they look at a neighbour.
std::size_t at(int x, int y) { return static_cast<std::size_t>(y * kColumns + x); }

// Calls height_at once per pixel and narrows the result to a byte. A height outside 0 to 255 would
// wrap instead of being clamped, so the formulas passed in must stay within that range.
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
int noise(int x, int y) {
  // Unsigned arithmetic wraps by definition, so the same position gives the same value on each run
  // and the noisy pictures are repeatable. The remainder is 0 to 20, which the next line shifts to
  // -10 to 10.
  const unsigned hash = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u;
  return static_cast<int>((hash >> 7) % 21) - 10;
}

// A width of 6 puts 3 pixels of slope on either side of the edge. Pixel centres lie half a pixel
// off it: column 99 is 0.5 away, 97 is 2.5 and still on the slope, 96 is 3.5 and beyond it.
TEST(Bevel, RaisesABlockOnSlopesCentredOnItsEdge) {
  std::vector<std::uint8_t> heights = raised_block();
  tool::bevel_heights(heights, 6);
  for (std::uint8_t h : heights) ASSERT_TRUE(h >= 50 && h <= 200) << "within the picture's own levels: " << int{h};
  EXPECT_EQ(heights[at(10, 10)], 50);
  EXPECT_EQ(heights[at(96, 100)], 50) << "the ground 3.5 pixels from the edge, past the slope, keeps its height";
  EXPECT_EQ(heights[at(103, 100)], 200) << "so does the top 3.5 pixels inside";
  EXPECT_EQ(heights[at(130, 100)], 200);
  // Across the left edge on row 100: a smooth climb, each step well below the sweep's limit of 124.
  for (int x = 97; x <= 103; ++x) {
    // Bytes promote to int before the subtraction, so a fall shows as a negative step instead of
    // wrapping. The first step compares column 97 with the untouched ground at 96, the last one
    // reaches the full top at 103.
    const int step = heights[at(x, 100)] - heights[at(x - 1, 100)];
    EXPECT_GT(step, 0) << "rising at column " << x;
    EXPECT_LT(step, 60) << "a slope, not a cliff, at column " << x;
  }
  // 250 is 50 + 200, so whatever the ground gains the top loses. The tolerance of 1 allows for
  // each side being rounded on its own.
  EXPECT_NEAR(heights[at(99, 100)] + heights[at(100, 100)], 250, 1) << "the two sides meet halfway: the outline stays";
  EXPECT_GT(heights[at(100, 100)], 125);
  EXPECT_LT(heights[at(99, 100)], 125);
  // Slopes on all four sides alike.
  EXPECT_EQ(heights[at(101, 100)], heights[at(158, 100)]);
  EXPECT_EQ(heights[at(98, 100)], heights[at(161, 100)]);
  EXPECT_EQ(heights[at(130, 81)], heights[at(130, 118)]);
  // Row 100 and column 130 are at least 20 pixels from the corners, so each sample feels one edge
  // alone, and a pass treating rows and columns differently would show here.
  EXPECT_EQ(heights[at(101, 100)], heights[at(130, 81)]);
}

TEST(Bevel, TheSlopeFollowsTheEuclideanDistanceAcrossTheEdge) {
  // One low pixel in a high field: every height depends only on the distance from it.
  std::vector<std::uint8_t> heights = plane([](int x, int y) { return x == 160 && y == 100 ? 0 : 250; });
  tool::bevel_heights(heights, 8);
  // The share of the level difference that a pixel takes over from the other side. Distances run
  // between pixel centres, so 0.5 is taken off to measure from the edge; t is then 1/2 on the edge
  // and 0 from 4 pixels out. The cubic flattens the slope at its ends. For (4, 0), t = 0.5 / 8 =
  // 0.0625, the share is about 0.0112 and the height 250 - 2.8, rounded to 247.
  const auto share = [](double distance) {
    const double t = std::clamp((4 - (distance - 0.5)) / 8, 0.0, 1.0);
    return t * t * (3 - 2 * t);
  };
  struct Case {
    int dx, dy;
  };
  // The offsets mix axes, diagonals and mirrored pairs, since an approximate distance can be right
  // along the axes and wrong between them. (3, 4) and (6, 1) lie past the slope and must stay at
  // 250.
  for (const Case c : {Case{1, 0}, Case{0, -1}, Case{1, 1}, Case{2, 2}, Case{0, 3}, Case{2, -3}, Case{-3, 2},
                       Case{4, 0}, Case{3, 3}, Case{3, 4}, Case{6, 1}}) {
    const double distance = std::hypot(c.dx, c.dy);
    EXPECT_EQ(heights[at(160 + c.dx, 100 + c.dy)], std::lround(250 - 250 * share(distance))) << c.dx << ", " << c.dy;
  }
  EXPECT_EQ(heights[at(163, 103)], 249) << "(3, 3) is farther than (4, 0), at 4.24 pixels";
  EXPECT_EQ(heights[at(164, 100)], 247);
  // Its nearest high pixel is 1 away: t = 3.5 / 8 = 0.4375, the share is about 0.407 and the
  // height 102.
  EXPECT_EQ(heights[at(160, 100)], std::lround(250 * share(1))) << "the low pixel climbs towards its neighbours";
}

TEST(Bevel, NestedLevelsEachGetARimAndKeepTheirOrder) {
  // A ring of 120 around a core of 240 on a ground of 0: the core's rim climbs from 120, not from 0.
  std::vector<std::uint8_t> heights = plane([](int x, int y) {
    // On row 100, to the right of the centre, the core ends at column 189 and the ring at 219. The
    // ring is 30 pixels wide, so the 2-pixel half slopes at its two borders cannot meet.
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
  // Going outwards the height may stay level or fall but not rise, which would expose a dip or a
  // ridge where one rim ends and the next level begins.
  for (int x = 160; x < 160 + 70; ++x) EXPECT_GE(heights[at(x, 100)], heights[at(x + 1, 100)]) << x;
}

TEST(Soft, KeepsLargeAreasInTheirOrderAndTheirLevels) {
  const int levels[] = {30, 90, 150, 220};
  std::vector<std::uint8_t> heights = plane([&](int x, int) { return levels[x / 80]; });
  tool::soften_heights(heights, 1);
  for (int band = 0; band < 4; ++band) {
    // Leaves out 4 pixels at both ends of a band, where a width of 1 may still blend the
    // neighbouring level. Band 1 is thus checked from column 84 to 155, and there the level must
    // be exact, not merely close.
    for (int x = band * 80 + 4; x < band * 80 + 76; ++x) {
      ASSERT_EQ(heights[at(x, 100)], levels[band]) << "inside band " << band << ", column " << x;
    }
  }
  for (int x = 1; x < kColumns; ++x) ASSERT_GE(heights[at(x, 50)], heights[at(x - 1, 50)]) << "still climbing at " << x;
  EXPECT_GT(heights[at(80, 50)], 30) << "the step is spread over its neighbours";
  EXPECT_LT(heights[at(80, 50)], 90);
  // Counting the pixels beyond the picture as 0 would pull both corners below their levels.
  EXPECT_EQ(heights[at(0, 0)], 30) << "the screen's edges are neither darkened nor brightened";
  EXPECT_EQ(heights[at(319, 199)], 220);
}

TEST(Soft, SmoothsFineNoiseThatWouldBeGrain) {
  std::vector<std::uint8_t> heights = plane([](int x, int y) { return 128 + noise(x, y); });
  // The mean absolute difference between horizontal neighbours. Stopping at x + 1 < kColumns keeps
  // a row's last pixel from being paired with the next row's first, which leaves 319 pairs per
  // row, the same count as in the divisor.
  const auto roughness = [](const std::vector<std::uint8_t>& h) {
    long sum = 0;
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x + 1 < kColumns; ++x) sum += std::abs(h[at(x + 1, y)] - h[at(x, y)]);
    }
    return static_cast<double>(sum) / (kRows * (kColumns - 1));
  };
  // Measured first because soften_heights works in place and the noisy picture is gone afterwards.
  const double before = roughness(heights);
  tool::soften_heights(heights, 1);
  EXPECT_LT(roughness(heights), before / 3) << "from " << before;
}

TEST(ReliefChoice, AutoBevelsFlatShapesAndSoftensDetail) {
  const Placement whole;
  // std::nullopt means that no width was asked for, so the default of whichever relief is chosen
  // must come back.
  const tool::ReliefChoice shapes = tool::choose_relief(tool::Relief::Auto, std::nullopt, raised_block(), whole);
  EXPECT_EQ(shapes.relief, tool::Relief::Bevel);
  EXPECT_EQ(shapes.width, tool::kDefaultBevelWidth);
  EXPECT_NE(shapes.reason.find("flat"), std::string::npos) << shapes.reason;

  // Ringing beside the edges, as a JPEG or the resampling leaves it, is part of the edge.
  std::vector<std::uint8_t> ringing = plane([](int x, int y) {
    const bool inside = x >= 100 && x < 160 && y >= 80 && y < 120;
    const int from_edge = std::min({std::abs(x - 100), std::abs(x - 159), std::abs(y - 80), std::abs(y - 119)});
    // from_edge measures to the four edge lines, which run on across the whole picture. The box,
    // the block grown by 2 pixels, cuts them down to the outline, so on the left the noise covers
    // columns 98 to 102.
    const bool near = x >= 98 && x < 162 && y >= 78 && y < 122 && from_edge <= 2;
    return (inside ? 200 : 50) + (near ? noise(x, y) : 0);
  });
  EXPECT_EQ(tool::choose_relief(tool::Relief::Auto, std::nullopt, ringing, whole).relief, tool::Relief::Bevel);

  // A ramp from 60 to 166 under the noise, so heights stay within 50 to 176 and fit a byte.
  const std::vector<std::uint8_t> photo = plane([](int x, int y) { return 60 + x / 3 + noise(x, y); });
  const tool::ReliefChoice detail = tool::choose_relief(tool::Relief::Auto, std::nullopt, photo, whole);
  EXPECT_EQ(detail.relief, tool::Relief::Soft);
  EXPECT_EQ(detail.width, tool::kDefaultSoftWidth);

  // Black bars round a photo are not the photo: only the placed part is measured.
  std::vector<std::uint8_t> letterboxed = photo;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      // The bars take 120 of the 320 columns, a large flat share if they were counted. The columns
      // left, 60 to 259, are exactly those of the placement below.
      if (x < 60 || x >= 260) letterboxed[at(x, y)] = 0;
    }
  }
  Placement middle;
  middle.left = 60;
  middle.columns = 200;
  EXPECT_EQ(tool::choose_relief(tool::Relief::Auto, std::nullopt, letterboxed, middle).relief, tool::Relief::Soft);

  // An explicit relief overrides the picture: Auto has just chosen Soft for this same photo. The
  // width of 2.5 must come back unchanged.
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
  // NaN fails every comparison, so a check that merely looks for widths too small or too large
  // would let it through. Auto is refused like the named reliefs, and None refuses a width of 3
  // although it is within the range.
  for (const Case& c : {Case{tool::Relief::Bevel, 0, "--relief-width must be 0.5 to 24 pixels, not 0"},
                        Case{tool::Relief::Soft, 24.5, "--relief-width must be 0.5 to 24 pixels, not 24.5"},
                        Case{tool::Relief::Auto, -1, "--relief-width must be 0.5 to 24 pixels, not -1"},
                        Case{tool::Relief::Bevel, std::nan(""), "--relief-width must be 0.5 to 24 pixels, not nan"},
                        Case{tool::Relief::None, 3, "--relief-width goes with --relief auto, bevel or soft only"}}) {
    try {
      tool::choose_relief(c.relief, c.width, heights, whole);
      // Reached when nothing was thrown. It records the failure without leaving the loop, so the
      // remaining cases still run.
      ADD_FAILURE() << "accepted " << c.width;
    } catch (const tool::ToolError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

}  // namespace
}  // namespace relief
