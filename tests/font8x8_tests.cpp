// Tests of the 8x8 font: the glyph set and text drawing into indexed-colour buffers.
#include "platform/text/font8x8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace relief {
namespace {

using Rows = std::array<std::uint8_t, kGlyphHeight>;

// Copies the rows into an array of its own, because std::array compares element by element and the
// tests can then set whole glyphs against each other with == and !=. The glyph must yield no more
// than kGlyphHeight rows, since the copy stops only at the source's end.
Rows rows_of(char c) {
  const auto rows = glyph_rows(c);
  Rows copy{};
  std::copy(rows.begin(), rows.end(), copy.begin());
  return copy;
}

bool is_blank(const Rows& rows) {
  return std::all_of(rows.begin(), rows.end(), [](std::uint8_t row) { return row == 0; });
}

std::string printable_characters() {
  std::string text;
  // Runs over codes 32 to 126, 95 characters with the space first, so substr(1) drops exactly the
  // space. The end at '~' keeps ++c within a signed char.
  for (char c = ' '; c <= '~'; ++c) text += c;
  return text;
}

TEST(font8x8, every_printable_glyph_but_space_has_pixels) {
  EXPECT_TRUE(is_blank(rows_of(' ')));
  for (char c : printable_characters().substr(1)) EXPECT_FALSE(is_blank(rows_of(c))) << "'" << c << "'";
}

TEST(font8x8, printable_glyphs_and_the_replacement_are_pairwise_distinct) {
  // '\x7f' stands in for the replacement glyph, so a printable character that falls back to it
  // fails here too.
  std::string characters = printable_characters() + '\x7f';
  for (std::size_t i = 0; i < characters.size(); ++i) {
    for (std::size_t j = i + 1; j < characters.size(); ++j) {
      EXPECT_NE(rows_of(characters[i]), rows_of(characters[j]))
          << "'" << characters[i] << "' and '" << characters[j] << "' look the same";
    }
  }
}

TEST(font8x8, characters_outside_printable_ascii_show_one_visible_replacement) {
  const Rows replacement = rows_of('\x7f');
  EXPECT_FALSE(is_blank(replacement));
  // The last three are negative where char is signed, so a lookup that used the raw value as an
  // index would go wrong on them; '\x1f' is the last code before the space.
  for (char c : {'\0', '\t', '\x1f', '\x80', '\xc8', '\xff'}) {
    EXPECT_EQ(rows_of(c), replacement) << "character " << static_cast<int>(static_cast<unsigned char>(c));
  }
}

TEST(font8x8, glyphs_keep_the_right_column_clear_and_only_descenders_use_the_bottom_row) {
  const std::string descenders = "gjpqy,;_";
  for (char c : printable_characters() + '\x7f') {
    const Rows rows = rows_of(c);
    // Bit 0 is a row's rightmost pixel. Keeping it clear leaves a gap of at least one column
    // between glyphs set 8 pixels apart.
    for (std::uint8_t row : rows) EXPECT_EQ(row & 1, 0) << "'" << c << "' touches the next glyph";
    const bool is_descender = descenders.find(c) != std::string::npos;
    // Checked both ways: a listed character must use the bottom row, and an unlisted one, the
    // replacement included, must not.
    EXPECT_EQ(rows[kGlyphHeight - 1] != 0, is_descender) << "'" << c << "'";
  }
}

// A width x height buffer with guard bytes before and after it, so a stray write shows.
class GuardedBuffer {
 public:
  static constexpr std::size_t kGuardBytes = 64;
  // Differs from the background and from the inks drawn in these tests, so an overwritten guard
  // byte can't pass for an untouched one.
  static constexpr std::uint8_t kGuardValue = 0xEE;

  GuardedBuffer(int width, int height, std::uint8_t background)
      : width_(width), height_(height), storage_(kGuardBytes * 2 + area(), background) {
    std::fill_n(storage_.begin(), kGuardBytes, kGuardValue);
    std::fill_n(storage_.end() - kGuardBytes, kGuardBytes, kGuardValue);
  }

  // A view into storage_ past the leading guard, valid only while the buffer lives.
  std::span<std::uint8_t> pixels() { return std::span(storage_).subspan(kGuardBytes, area()); }
  std::vector<std::uint8_t> contents() { return {pixels().begin(), pixels().end()}; }
  bool guards_intact() const {
    const auto is_guard = [](std::uint8_t byte) { return byte == kGuardValue; };
    return std::all_of(storage_.begin(), storage_.begin() + kGuardBytes, is_guard) &&
           std::all_of(storage_.end() - kGuardBytes, storage_.end(), is_guard);
  }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  std::size_t area() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_); }

  // width_ and height_ must stay declared before storage_: members are initialised in this order,
  // and storage_'s size comes from area(), which reads both.
  int width_;
  int height_;
  std::vector<std::uint8_t> storage_;
};

// Positions are 64-bit because the clipping test sets glyphs beyond int: the fourth one at x =
// INT_MAX starts at INT_MAX + 24.
struct Placement {
  char c;
  std::int64_t left;
  std::int64_t top;
};

// What the buffer should hold: each glyph's set pixels painted over the background, pixel by pixel.
std::vector<std::uint8_t> expected_pixels(int width, int height, std::uint8_t background,
                                          const std::vector<Placement>& placements, std::uint8_t colour) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (const Placement& placement : placements) {
        // The pixel's place within the glyph's cell. In int, 0 - INT_MIN would overflow. Clipping
        // needs no code of its own here, as the loops visit only pixels inside the buffer.
        const std::int64_t column = x - placement.left;
        const std::int64_t row = y - placement.top;
        if (column < 0 || column >= kGlyphWidth || row < 0 || row >= kGlyphHeight) continue;
        // Bit 7 is the leftmost column, so column 2 is read by shifting right by 5.
        if ((glyph_rows(placement.c)[static_cast<std::size_t>(row)] >> (kGlyphWidth - 1 - column)) & 1) {
          pixels[static_cast<std::size_t>(y * width + x)] = colour;
        }
      }
    }
  }
  return pixels;
}

constexpr std::uint8_t kBackground = 7;
constexpr std::uint8_t kInk = 200;

TEST(font8x8, text_crossing_any_edge_is_clipped_to_the_buffer) {
  // Odd sizes so no row or column lines up with the 8-pixel grid.
  constexpr int kWidth = 13;
  constexpr int kHeight = 11;
  // "M@g_" sets pixels in every column 0..6 and every row 0..7 of its cells.
  const std::string text = "M@g_";
  // The text is 32 pixels wide, so -40 puts all of it off the left edge, while -31 leaves just its
  // last, clear column inside. -8 and -7 are either side of a first cell leaving the buffer.
  // INT_MAX - 5 starts a cell whose far edge is past INT_MAX, which catches overflow in the
  // clipping arithmetic.
  const std::vector<int> offsets = {INT_MIN, -40, -31, -9, -8, -7, -3, -1, 0, 1, 4,
                                    kWidth - 8, kWidth - 1, kHeight - 1, kWidth, kWidth + 1, INT_MAX - 5, INT_MAX};
  for (int y : offsets) {
    for (int x : offsets) {
      GuardedBuffer buffer(kWidth, kHeight, kBackground);
      draw_text(buffer.pixels(), kWidth, kHeight, x, y, text, kInk);
      std::vector<Placement> placements;
      for (std::size_t i = 0; i < text.size(); ++i) {
        placements.push_back({text[i], x + static_cast<std::int64_t>(i) * kGlyphWidth, y});
      }
      // Asserted before the pixels are compared, so a write outside the buffer is reported as
      // such, and the first bad offset pair ends the test.
      ASSERT_TRUE(buffer.guards_intact()) << "x " << x << " y " << y;
      ASSERT_EQ(buffer.contents(), expected_pixels(kWidth, kHeight, kBackground, placements, kInk))
          << "x " << x << " y " << y;
    }
  }
}

TEST(font8x8, carriage_return_goes_back_to_the_start_column_and_line_feed_moves_down_a_line) {
  GuardedBuffer buffer(48, 40, kBackground);
  // A lone line feed keeps the column: after C the pen is at x 11, so D lands at 11, 18. The lone
  // return then puts E at 3 on the same line, and two line ends take F from 18 to 34. F's last two
  // rows fall below the 40-row buffer.
  draw_text(buffer.pixels(), buffer.width(), buffer.height(), 3, 2, "AB\r\nC\nD\rE\r\n\r\nF", kInk);
  const std::vector<Placement> placements = {
      {'A', 3, 2}, {'B', 11, 2}, {'C', 3, 10}, {'D', 11, 18}, {'E', 3, 18}, {'F', 3, 34},
  };
  EXPECT_TRUE(buffer.guards_intact());
  EXPECT_EQ(buffer.contents(), expected_pixels(buffer.width(), buffer.height(), kBackground, placements, kInk));
}

TEST(font8x8, drawing_over_earlier_text_keeps_what_the_new_glyph_leaves_unset) {
  GuardedBuffer buffer(16, 8, kBackground);
  // Drawn in a different colour from the X, so each pixel tells which glyph set it. Clearing the
  // cell before drawing the X would lose the pixels that only the O sets.
  draw_text(buffer.pixels(), buffer.width(), buffer.height(), 0, 0, "O", 1);
  draw_text(buffer.pixels(), buffer.width(), buffer.height(), 0, 0, "X", kInk);
  const auto o_only = expected_pixels(16, 8, kBackground, {{'O', 0, 0}}, 1);
  const auto x_only = expected_pixels(16, 8, kBackground, {{'X', 0, 0}}, kInk);
  std::vector<std::uint8_t> both = o_only;
  for (std::size_t i = 0; i < both.size(); ++i) {
    if (x_only[i] == kInk) both[i] = kInk;
  }
  EXPECT_EQ(buffer.contents(), both);
}

}  // namespace
}  // namespace relief
