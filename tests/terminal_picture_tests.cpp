// The terminal's picture: where the 4:3 block of cells goes, and blocks sent
// only where the picture changed.
#include "platform/hosts/terminal/terminal_picture.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

namespace relief {
namespace {

TEST(TerminalPicture, TheAreaIsTheLargestFourByThreeBlockThatFitsCentred) {
  struct Case {
    TerminalSize size;
    bool keep_bottom_row;
    CellArea area;
  };
  const Case cases[] = {
      // Cells twice as tall as wide when the terminal tells no pixels.
      {{80, 24, 0, 0}, false, {8, 0, 64, 24}},
      {{160, 50, 0, 0}, false, {13, 0, 133, 50}},
      {{80, 24, 0, 0}, true, {9, 0, 61, 23}},
      // A tall terminal: the width decides, the block sits in the middle.
      {{40, 40, 0, 0}, false, {0, 12, 40, 15}},
      // Square cells of 10 x 10 pixels: 4:3 in cells too.
      {{100, 30, 1000, 300}, false, {30, 0, 40, 30}},
  };
  for (const Case& test_case : cases) {
    EXPECT_EQ(picture_area(test_case.size, test_case.keep_bottom_row), test_case.area)
        << test_case.size.columns << " x " << test_case.size.rows;
  }
}

class SymbolsPicture : public ::testing::Test {
 protected:
  SymbolsPicture() {
    setenv("TERM", "xterm-256color", 1);
    setenv("COLORTERM", "truecolor", 1);
  }
  static std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(SymbolsPicture, AnUnchangedFrameSendsNothingAndAChangedPixelOnlyItsRow) {
  TerminalPicture picture(TerminalProtocol::Symbols);
  ASSERT_EQ(picture.protocol(), TerminalProtocol::Symbols);
  const TerminalSize size{80, 24, 0, 0};
  DisplayFrame frame;
  frame.colours[3 * 1 + 0] = 255;  // colour 1 is red
  const std::string first = picture.update(frame, size);
  // All 24 rows drawn, each from its own place.
  EXPECT_GE(count(first, "H"), 24U);
  EXPECT_EQ(picture.update(frame, size), "");

  // A red block of 20 x 25 pixels in the middle changes a few cells of four
  // or five rows (a row of cells is 8 1/3 pixels tall).
  for (int y = 100; y < 125; ++y) std::fill_n(frame.pixels.begin() + y * kScreenWidth + 160, 20, 1);
  const std::string change = picture.update(frame, size);
  EXPECT_FALSE(change.empty());
  EXPECT_LE(count(change, "H"), 5U) << "one cursor move per changed row";
  EXPECT_NE(change.find("255;0;0"), std::string::npos) << "drawn in red";

  // After the screen was cleared, all of it again.
  picture.forget();
  const std::string whole = picture.update(frame, size);
  EXPECT_GE(count(whole, "H"), 24U);
  EXPECT_LT(change.size() * 5, whole.size());
  // A new size clears and draws everything.
  const std::string resized = picture.update(frame, {120, 40, 0, 0});
  EXPECT_NE(resized.find("\x1b[2J"), std::string::npos);
  EXPECT_GE(count(resized, "H"), 40U);
}

}  // namespace
}  // namespace relief
