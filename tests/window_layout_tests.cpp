// Window sizes and where the picture goes in them.
#include "platform/hosts/window/layout.h"

#include <gtest/gtest.h>

namespace relief {
namespace {

// The cases below follow from two base sizes for the 320 x 200 picture: 320 x 240 with
// four_by_three, where each pixel is 1.2 times as high as wide, and 320 x 200 with square pixels.
constexpr PictureShape kFourByThree{.four_by_three = true, .integer_scale = false};
constexpr PictureShape kSquarePixels{.four_by_three = false, .integer_scale = false};
constexpr PictureShape kWholeFourByThree{.four_by_three = true, .integer_scale = true};
constexpr PictureShape kWholeSquare{.four_by_three = false, .integer_scale = true};

// Three quarters of 1920 x 1080 is 1440 x 810. The base 320 x 240 goes into that 4 times across
// but 3 times down, and the smaller number counts: 960 x 720.
TEST(WindowLayout, TheDefaultWindowIsTheLargestWholeMultipleInThreeQuartersOfTheDesktop) {
  struct Case {
    Size desktop;
    PictureShape shape;
    Size window;
  };
  const Case cases[] = {
      {{1920, 1080}, kFourByThree, {960, 720}},  {{1920, 1040}, kFourByThree, {960, 720}},
      {{2560, 1440}, kFourByThree, {1280, 960}}, {{3840, 2160}, kFourByThree, {1920, 1440}},
      {{1366, 768}, kFourByThree, {640, 480}},   {{1024, 768}, kFourByThree, {640, 480}},
      {{1920, 1080}, kSquarePixels, {1280, 800}}, {{1366, 768}, kSquarePixels, {640, 400}},
      // Too small for any multiple: the picture's own size.
      {{320, 200}, kFourByThree, {320, 240}},    {{0, 0}, kSquarePixels, {320, 200}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(default_window_size(c.shape, c.desktop), c.window) << c.desktop.width << " x " << c.desktop.height;
  }
}

TEST(WindowLayout, AScaleMultipliesTheBaseSize) {
  EXPECT_EQ(window_size_for_scale(kFourByThree, 1), (Size{320, 240}));
  EXPECT_EQ(window_size_for_scale(kFourByThree, 3), (Size{960, 720}));
  EXPECT_EQ(window_size_for_scale(kSquarePixels, 2), (Size{640, 400}));
}

TEST(WindowLayout, AScaledWindowLargerThanTheDesktopShrinksToTheLargestScaleThatFits) {
  // The height decides: 1080 / 240 gives 4 whole multiples, so 1280 x 960. With square pixels 1080
  // / 200 gives 5, so 1600 x 1000.
  EXPECT_EQ(window_size_within(kFourByThree, 16, {1920, 1080}), (Size{1280, 960}));
  EXPECT_EQ(window_size_within(kSquarePixels, 16, {1920, 1080}), (Size{1600, 1000}));
  EXPECT_EQ(window_size_within(kFourByThree, 3, {1920, 1080}), (Size{960, 720})) << "fits: as asked";
  EXPECT_EQ(window_size_within(kFourByThree, 4, {1280, 960}), (Size{1280, 960})) << "exactly the desktop fits";
  EXPECT_EQ(window_size_within(kFourByThree, 2, {300, 200}), (Size{320, 240})) << "never below the base size";
}

// At 1920 x 1080 the 4:3 picture is 1080 * 4 / 3 = 1440 wide, and half of the spare 480 is the
// left margin of 240. Whole multiples stop at 4, which leaves margins both ways. Odd margins round
// down at the left and top: 75 spare rows put 37 above and 38 below.
TEST(WindowLayout, ThePictureFillsAsMuchAsItsShapeAllowsCentredInBlack) {
  struct Case {
    PictureShape shape;
    Size output;
    PictureRect place;
  };
  const Case cases[] = {
      {kFourByThree, {960, 720}, {0, 0, 960, 720}},
      {kFourByThree, {1920, 1080}, {240, 0, 1440, 1080}},  // pillarbox
      {kFourByThree, {1000, 1000}, {0, 125, 1000, 750}},   // letterbox
      {kFourByThree, {1001, 720}, {20, 0, 960, 720}},      // odd margin: the extra pixel on the right
      {kSquarePixels, {1920, 1080}, {96, 0, 1728, 1080}},
      {kSquarePixels, {640, 480}, {0, 40, 640, 400}},
      {kWholeFourByThree, {1920, 1080}, {320, 60, 1280, 960}},
      {kWholeSquare, {1920, 1080}, {160, 40, 1600, 1000}},
      // No whole multiple fits: fitted as without the option.
      {kWholeFourByThree, {300, 300}, {0, 37, 300, 225}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(picture_placement(c.shape, c.output), c.place) << c.output.width << " x " << c.output.height;
  }
}

// Each direction gets its own multiple of 320 x 200, rounded up. For 960 x 720 that is 3 across
// and 3.6, so 4, down: 960 x 800.
TEST(WindowLayout, TheFirstStageIsTheSmallestWholeMultipleCoveringThePlacement) {
  const Size no_limit{16384, 16384};
  EXPECT_EQ(upscaled_size({0, 0, 960, 720}, no_limit), (Size{960, 800}));
  EXPECT_EQ(upscaled_size({240, 0, 1440, 1080}, no_limit), (Size{1600, 1200}));
  EXPECT_EQ(upscaled_size({0, 0, 640, 400}, no_limit), (Size{640, 400}));
  EXPECT_EQ(upscaled_size({0, 0, 100, 60}, no_limit), (Size{320, 200}));
  // A renderer's texture limit caps each way, but never below one multiple.
  EXPECT_EQ(upscaled_size({0, 0, 3840, 2880}, {2048, 2048}), (Size{1920, 2000}));
  // The limit of 2048 above allows 6 multiples across and 10 down, where 12 and 15 were needed. A
  // limit of 100 allows none, and one multiple is still used.
  EXPECT_EQ(upscaled_size({0, 0, 3840, 2880}, {100, 100}), (Size{320, 200}));
}

}  // namespace
}  // namespace relief
