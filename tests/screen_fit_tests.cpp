// Fitting pictures onto the 4:3 screen: where they land, and what the
// resampling keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/support/picture_files.h"
#include "tests/support/pixman_screen_fit.h"
#include "tools/logo/screen_fit.h"

namespace relief {
namespace {

using tool::Fit;
using tool::pack_rgb;
using tool::Picture;
using tool::RgbPixel;

constexpr RgbPixel kWhite = pack_rgb(255, 255, 255);

TEST(ScreenFit, PlacesPicturesAsA43ScreenShowsThem) {
  struct Case {
    const char* name;
    int width, height;
    Fit fit;
    tool::Placement expected;
  };
  const Case cases[] = {
      {"640 x 480 fills the screen", 640, 480, Fit::Contain, {0, 0, 320, 200, 0, 0, 2, 2.4}},
      {"so does 320 x 240", 320, 240, Fit::Cover, {0, 0, 320, 200, 0, 0, 1, 1.2}},
      {"a square letterboxes at the sides", 480, 480, Fit::Contain, {40, 0, 240, 200, 0, 0, 2, 2.4}},
      {"a square covers by cropping top and bottom", 480, 480, Fit::Cover, {0, 0, 320, 200, 0, 60, 1.5, 1.8}},
      {"a wide picture letterboxes above and below", 800, 300, Fit::Contain, {0, 50, 320, 100, 0, 0, 2.5, 3}},
      {"and crops at the sides", 800, 300, Fit::Cover, {0, 0, 320, 200, 200, 0, 1.25, 1.5}},
      {"320 x 200 is squeezed to 320 x 167 rows", 320, 200, Fit::Contain, {0, 16, 320, 167, 0, 0, 1, 200.0 / 167}},
      {"stretch maps a 320 x 200 picture 1:1", 320, 200, Fit::Stretch, {0, 0, 320, 200, 0, 0, 1, 1}},
      {"stretch ignores proportions", 100, 1000, Fit::Stretch, {0, 0, 320, 200, 0, 0, 100.0 / 320, 5}},
  };
  for (const Case& c : cases) {
    const tool::Placement got = tool::place_on_screen(c.width, c.height, c.fit);
    EXPECT_EQ(got.left, c.expected.left) << c.name;
    EXPECT_EQ(got.top, c.expected.top) << c.name;
    EXPECT_EQ(got.columns, c.expected.columns) << c.name;
    EXPECT_EQ(got.rows, c.expected.rows) << c.name;
    EXPECT_NEAR(got.source_left, c.expected.source_left, 1e-9) << c.name;
    EXPECT_NEAR(got.source_top, c.expected.source_top, 1e-9) << c.name;
    EXPECT_NEAR(got.source_per_column, c.expected.source_per_column, 1e-9) << c.name;
    EXPECT_NEAR(got.source_per_row, c.expected.source_per_row, 1e-9) << c.name;
  }
}

TEST(ScreenFit, AScreenSizedPictureStretchesPixelForPixel) {
  const Picture noise = test::make_picture(320, 200, [](int x, int y) {
    const auto v = static_cast<std::uint32_t>(x * 7919 + y * 104729);
    return pack_rgb(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 3), static_cast<std::uint8_t>(v >> 7));
  });
  EXPECT_EQ(tool::fit_to_screen(noise, Fit::Stretch).pixels, noise.pixels);
}

TEST(ScreenFit, AFlatPictureStaysFlatUpToItsEdges) {
  // Shrunk and enlarged, the edges continue the picture rather than fade to black.
  for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1000, 750}, std::pair{200, 150}}) {
    const Picture flat = test::make_picture(width, height, [](int, int) { return pack_rgb(200, 150, 30); });
    const Picture screen = tool::fit_to_screen(flat, Fit::Contain);
    for (RgbPixel pixel : screen.pixels) ASSERT_EQ(pixel, pack_rgb(200, 150, 30)) << width << " x " << height;
  }
}

int brightness_at(const Picture& screen, int x, int y) { return tool::red_of(screen.at(x, y)); }

TEST(ScreenFit, FitsCropAndStretchASquarePicture) {
  // 600 x 600 white with dark bands along the left and the top, 60 pixels wide.
  const Picture square =
      test::make_picture(600, 600, [](int x, int y) { return x < 60 || y < 60 ? pack_rgb(0, 0, 0) : kWhite; });
  struct Probe {
    int x, y;
    bool bright;
  };
  struct Case {
    Fit fit;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      // 240 x 200 at column 40: the left band is columns 40 to 63, the top band rows 0 to 19.
      {Fit::Contain,
       {{20, 100, false}, {300, 100, false}, {50, 100, false}, {100, 10, false}, {70, 30, true}, {275, 195, true}}},
      // 320 x 266.7 rows, 33.3 cut off at the top: the left band is columns 0 to 31, the top band is gone.
      {Fit::Cover, {{20, 100, false}, {40, 100, true}, {100, 2, true}, {319, 199, true}}},
      // 320 x 200: the left band is columns 0 to 31, the top band rows 0 to 19.
      {Fit::Stretch, {{20, 100, false}, {40, 100, true}, {100, 10, false}, {100, 24, true}}},
  };
  for (const Case& c : cases) {
    const Picture screen = tool::fit_to_screen(square, c.fit);
    for (const Probe& p : c.probes) {
      const int value = brightness_at(screen, p.x, p.y);
      EXPECT_EQ(value > 128, p.bright) << "fit " << static_cast<int>(c.fit) << " at " << p.x << ", " << p.y << ": "
                                       << value;
      EXPECT_TRUE(value < 8 || value > 247) << "far from an edge, nothing is blurred: " << value;
    }
  }
}

TEST(ScreenFit, ShrinkingAveragesFineDetailInsteadOfAliasing) {
  // One-pixel stripes, 6 to a screen column: a proper filter shows grey, sampling would show stripes.
  const Picture stripes = test::make_picture(1920, 1440, [](int x, int) { return x % 2 ? kWhite : pack_rgb(0, 0, 0); });
  const Picture screen = tool::fit_to_screen(stripes, Fit::Contain);
  for (int x = 10; x < 310; ++x) EXPECT_NEAR(brightness_at(screen, x, 100), 128, 3) << "column " << x;
}

TEST(ScreenFit, LeavesBlackOutsideTheLetterbox) {
  const Picture square = test::make_picture(150, 150, [](int, int) { return kWhite; });
  const Picture screen = tool::fit_to_screen(square, Fit::Contain);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_EQ(screen.at(x, y), x >= 40 && x < 280 ? kWhite : 0u) << x << ", " << y;
    }
  }
}

// The tool's own resampler (which the page runs too) against pixman's, which
// the tool used before: every fit of random sizes and noise, shrunk and
// enlarged, cropped and letterboxed, the same bytes.
TEST(ScreenFit, ResamplesExactlyAsPixmanDid) {
  std::mt19937 random(2027);
  std::uniform_int_distribution<int> side(1, 1400);
  std::uniform_int_distribution<std::uint32_t> colour(0, 0xFFFFFF);
  struct Size {
    int width, height;
  };
  std::vector<Size> sizes{{1, 1}, {3, 1}, {1, 700}, {321, 201}, {319, 199}, {640, 480}, {641, 479}, {2000, 1500}};
  for (int i = 0; i < 24; ++i) sizes.push_back({side(random), side(random)});
  for (const Size size : sizes) {
    const std::uint32_t seed = colour(random);
    // Noise over smooth gradients: every tap's weight shows.
    const Picture picture = test::make_picture(size.width, size.height, [seed](int x, int y) {
      const auto v = static_cast<std::uint32_t>(x * 7919 + y * 104729) ^ seed;
      return (v * 2654435761u) % 5 == 0 ? (v & 0xFFFFFF) : pack_rgb(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 128);
    });
    for (const Fit fit : {Fit::Contain, Fit::Cover, Fit::Stretch}) {
      EXPECT_EQ(tool::fit_to_screen(picture, fit, 0x123456).pixels, test::fit_with_pixman(picture, fit, 0x123456).pixels)
          << size.width << " x " << size.height << ", fit " << static_cast<int>(fit);
    }
  }
}

}  // namespace
}  // namespace relief
