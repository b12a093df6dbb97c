// Frame scaling: a pure function, checked over its whole range.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "tools/record/frame_layout.h"

namespace relief::tool {
namespace {

// Every pixel its own index and each index its own colour, so a misplaced pixel shows.
DisplayFrame numbered_frame() {
  // Each step right adds 7 to the index and each step down adds 320 * 7 + 1 = 2241, which is 193
  // modulo 256. As 193 is odd, no two of the 200 rows agree in the same column; without the i /
  // 320 term the rows would repeat every four.
  DisplayFrame frame;
  for (std::size_t i = 0; i < kScreenBytes; ++i) frame.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  // Index n starts at byte 3n, so its first channel is 39n + 5 modulo 256. 39 is odd, so that
  // channel alone tells all 256 indices apart.
  for (std::size_t i = 0; i < kPaletteBytes; ++i) frame.colours[i] = static_cast<std::uint8_t>(i * 13 + 5);
  return frame;
}

TEST(FrameLayout, SizesFollowScaleAndAspect) {
  for (int scale = 1; scale <= kLargestScale; ++scale) {
    // Aspect correction changes only the height: 200 rows become 240 at scale 1, while the width
    // stays 320 * scale either way.
    EXPECT_EQ(FrameLayout(scale, true).size().width, 320 * scale);
    EXPECT_EQ(FrameLayout(scale, true).size().height, 240 * scale);
    EXPECT_EQ(FrameLayout(scale, false).size().width, 320 * scale);
    EXPECT_EQ(FrameLayout(scale, false).size().height, 200 * scale);
  }
}

TEST(FrameLayout, AFittedPictureIsAsLargeAsFitsCentredInBlack) {
  struct Case {
    ImageSize canvas;
    bool keep_aspect;
    OutputRect picture;
  };
  // The picture takes the largest size of its shape that fits, then the spare space is halved and
  // the near side rounded down to an even number. Upright, 1080 wide gives 810 high and leaves
  // 1110 rows; half is 555, so the top is 554.
  const Case cases[] = {
      {{1920, 1080}, true, {240, 0, 1440, 1080}},  // side bars for video sites
      {{1080, 1920}, true, {0, 554, 1080, 810}},   // upright: bars above and below, on an even row
      {{1920, 1080}, false, {96, 0, 1728, 1080}},  // square pixels: 16:10
      {{1280, 960}, true, {0, 0, 1280, 960}},      // exactly 4:3: no bars
      {{642, 480}, true, {0, 0, 640, 480}},        // a bar too thin to split evenly sits on one side
  };
  for (const Case& c : cases) {
    const FrameLayout layout = FrameLayout::fitted(c.canvas, c.keep_aspect);
    EXPECT_EQ(layout.size().width, c.canvas.width);
    EXPECT_EQ(layout.size().height, c.canvas.height);
    const OutputRect picture = layout.picture();
    EXPECT_EQ(std::tie(picture.left, picture.top, picture.width, picture.height),
              std::tie(c.picture.left, c.picture.top, c.picture.width, c.picture.height))
        << c.canvas.width << " x " << c.canvas.height;
  }
  // Inside, the picture is the whole-scale one where the size is a whole scale; black around it.
  const DisplayFrame frame = numbered_frame();
  // 960 rows at 4:3 are 1280 columns, exactly scale 4, which leaves 160 columns: a bar of 80 on
  // each side. Only such a size can be compared byte for byte with the whole-scale picture.
  const std::vector<std::uint8_t> fitted = FrameLayout::fitted({1440, 960}, true).scale_rgb(frame);
  const std::vector<std::uint8_t> whole = FrameLayout(4, true).scale_rgb(frame);
  for (int y = 0; y < 960; ++y) {
    const auto row = fitted.begin() + std::ptrdiff_t{y} * 1440 * 3;
    ASSERT_TRUE(std::all_of(row, row + 80 * 3, [](std::uint8_t v) { return v == 0; })) << "left bar, row " << y;
    // The two buffers have different strides, 1440 and 1280 pixels of three bytes, so each row is
    // found separately in both.
    ASSERT_TRUE(std::equal(row + 80 * 3, row + 1360 * 3, whole.begin() + std::ptrdiff_t{y} * 1280 * 3)) << y;
    ASSERT_TRUE(std::all_of(row + 1360 * 3, row + 1440 * 3, [](std::uint8_t v) { return v == 0; })) << y;
  }
}

TEST(FrameLayout, RowsRepeatEvenlyInOrderAndEveryRowShows) {
  for (int scale = 1; scale <= kLargestScale; ++scale) {
    for (bool aspect : {true, false}) {
      const FrameLayout layout(scale, aspect);
      // Counts how many output rows show each source row. A source row that is skipped gets no
      // entry, so the size of the map reveals it.
      std::map<int, int> repeats;
      for (int row = 0; row < layout.size().height; ++row) {
        if (row > 0) {
          ASSERT_GE(layout.source_row(row), layout.source_row(row - 1));
        }
        ++repeats[layout.source_row(row)];
      }
      ASSERT_EQ(repeats.size(), 200u) << scale;
      const double mean = aspect ? 1.2 * scale : scale;
      for (const auto& [row, count] : repeats) {
        // A difference below 1 allows just the two whole numbers around the mean: 1 or 2 at scale
        // 1 with aspect, where the mean is 1.2. Where the mean is whole, as 6 at scale 5, no other
        // count passes.
        EXPECT_LT(std::abs(count - mean), 1.0) << "scale " << scale << " row " << row;
      }
    }
  }
  // At scale 1 one row in five shows twice; at scale 5 every row shows 6 times.
  const FrameLayout one(1, true);
  // Six output rows show source rows 0, 1, 2, 2, 3, 4: the repeat falls in the middle of each
  // group of five, not at its end.
  EXPECT_EQ(one.source_row(0), 0);
  EXPECT_EQ(one.source_row(2), 2);
  EXPECT_EQ(one.source_row(3), 2);
  EXPECT_EQ(one.source_row(5), 4);
  const FrameLayout five(5, true);
  for (int row = 0; row < five.size().height; ++row) EXPECT_EQ(five.source_row(row), row / 6);
}

TEST(FrameLayout, EveryOutputPixelIsItsSourcePixelExactly) {
  const DisplayFrame frame = numbered_frame();
  // With aspect, scales 1 to 3 give 1.2, 2.4 and 3.6 output rows per source row, so these cases
  // cover uneven repeats; the two without it repeat evenly.
  for (auto [scale, aspect] : {std::pair{1, true}, {1, false}, {2, true}, {3, true}, {4, false}}) {
    const FrameLayout layout(scale, aspect);
    const auto indices = layout.scale_indices(frame);
    const auto rgb = layout.scale_rgb(frame);
    const auto width = static_cast<std::size_t>(layout.size().width);
    for (int row = 0; row < layout.size().height; ++row) {
      for (int column = 0; column < layout.size().width; ++column) {
        const std::size_t at = static_cast<std::size_t>(row) * width + static_cast<std::size_t>(column);
        // Columns repeat evenly, so a division finds them: at scale 3 column 7 shows source column
        // 2. Rows need not, so they go through source_row, whose own rules the test above checks.
        const std::uint8_t source =
            frame.pixels[static_cast<std::size_t>(layout.source_row(row) * 320 + column / scale)];
        ASSERT_EQ(indices[at], source) << scale << " " << row << " " << column;
        for (std::size_t channel = 0; channel < 3; ++channel) {
          ASSERT_EQ(rgb[3 * at + channel], frame.colours[3 * std::size_t{source} + channel]);
        }
      }
    }
  }
}

TEST(FrameLayout, OutputRectCoversExactlyTheRowsAndColumnsOfItsSource) {
  const FrameLayout layout(3, true);
  // The source rectangle is given by its edges, and right and bottom lie just outside it: columns
  // 10 to 20 are 11 columns, or 33 at scale 3, and rows 7 to 11 are covered.
  const OutputRect rect = layout.output_rect({10, 7, 21, 12});
  EXPECT_EQ(rect.left, 30);
  EXPECT_EQ(rect.width, 33);
  // Row repeats are uneven here, so the top and height are checked through source_row: the first
  // and last rows inside belong to the source, and their neighbours outside do not.
  EXPECT_EQ(layout.source_row(rect.top), 7);
  EXPECT_NE(layout.source_row(rect.top - 1), 7);
  EXPECT_EQ(layout.source_row(rect.top + rect.height - 1), 11);
  EXPECT_EQ(layout.source_row(rect.top + rect.height), 12);
  const OutputRect whole = layout.output_rect({0, 0, 320, 200});
  EXPECT_EQ(whole.top, 0);
  EXPECT_EQ(whole.height, 720);
}

}  // namespace
}  // namespace relief::tool
