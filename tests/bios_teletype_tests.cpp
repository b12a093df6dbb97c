// The emulated PC's BIOS teletype: the report's text over mode 13's screen,
// the cursor, wrapping, scrolling, and the screen shown as soon as it is drawn.
#include "platform/vga/bios_teletype.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/dos/error_report.h"
#include "platform/text/font8x8.h"
#include "tests/support/test_pc.h"

namespace relief {
namespace {

constexpr std::uint8_t kBackground = 3;

// Counts the screens shown between retraces, keeping the last.
class DrawnScreens final : public FrameSink {
 public:
  void on_retrace_start(const FrameView&) override {}
  void on_screen_drawn(const FrameView& frame) override {
    ++count;
    last.assign(frame.screen.begin(), frame.screen.end());
  }
  int count = 0;
  std::vector<std::uint8_t> last;
};

class TeletypeTest : public ::testing::Test {
 protected:
  TeletypeTest() {
    adapter.set_mode(VideoMode::Graphics320x200);
    for (std::size_t i = 0; i < kScreenBytes; ++i) adapter.store_video_byte(static_cast<std::uint16_t>(i), kBackground);
    adapter.set_frame_sink(&drawn);
  }

  // Whether the screen shows `c` in the text colour in cell (column, row),
  // every other pixel of the cell untouched.
  ::testing::AssertionResult shows(char c, int column, int row, std::uint8_t background = kBackground) const {
    const auto rows = glyph_rows(c);
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        const bool set = (rows[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
        const std::uint8_t want = set ? BiosTeletype::kTextColour : background;
        const auto pixel = static_cast<std::size_t>((row * 8 + y) * kScreenWidth + column * 8 + x);
        const std::uint8_t got = adapter.screen()[pixel];
        if (got != want) {
          return ::testing::AssertionFailure() << "'" << c << "' at cell (" << column << ", " << row << "), pixel ("
                                               << x << ", " << y << ") is " << int{got};
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  VirtualClock clock{kPowerOnTime};
  VgaAdapter adapter{clock};
  DrawnScreens drawn;
  BiosTeletype teletype{adapter};
};

TEST_F(TeletypeTest, TheReportIsDrawnOverTheScreenAndShownAtOnce) {
  teletype.write(format_error_report(53, {0x1000, 0x0080}));
  // CR LF first: the text starts on the second row.
  const std::string text = "File not found in module KARVEN   at address 1000:0080";
  for (std::size_t i = 0; i < text.size(); ++i) {
    EXPECT_TRUE(shows(text[i], static_cast<int>(i % 40), 1 + static_cast<int>(i / 40)));
  }
  for (int column = 0; column < 40; ++column) EXPECT_TRUE(shows(' ', column, 0));
  // The host gets the screen with the text at once, not at the next retrace.
  ASSERT_EQ(drawn.count, 1);
  EXPECT_TRUE(std::equal(drawn.last.begin(), drawn.last.end(), adapter.screen().begin()));
}

TEST_F(TeletypeTest, CarriageReturnLineFeedAndWrappingMoveTheCursor) {
  teletype.write("AB\r\nC");
  EXPECT_TRUE(shows('A', 0, 0));
  EXPECT_TRUE(shows('B', 1, 0));
  EXPECT_TRUE(shows('C', 0, 1));
  teletype.write("\r" + std::string(39, '-') + "XY");
  EXPECT_TRUE(shows('X', 40 - 1, 1));
  EXPECT_TRUE(shows('Y', 0, 2));
  teletype.home();
  teletype.write("\n\n\nQ");
  EXPECT_TRUE(shows('Q', 0, 3)) << "a mode set or clear puts the cursor top left";
}

TEST_F(TeletypeTest, BelowTheLastRowTheScreenScrollsUp) {
  teletype.write("top\r\n");
  for (int line = 1; line < 25; ++line) teletype.write("\r\n");
  teletype.write("end");
  // "top" has left the screen, the blank line below it is now the first, and
  // the new line came in at the bottom in colour 0.
  for (int column = 0; column < 3; ++column) EXPECT_TRUE(shows(' ', column, 0));
  EXPECT_TRUE(shows(' ', 0, 23));
  EXPECT_TRUE(shows('e', 0, 24, 0));
  EXPECT_TRUE(shows('d', 2, 24, 0));
  EXPECT_TRUE(shows(' ', 3, 24, 0));
}

TEST_F(TeletypeTest, TextScreensShowNothing) {
  adapter.set_mode(VideoMode::Text80x25);
  teletype.write("\r\nFile not found\r\n");
  EXPECT_TRUE(std::all_of(adapter.screen().begin(), adapter.screen().end(), [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(drawn.count, 0);
}

TEST(Teletype, EveryHostsReportIsOnTheScreenOfTheTrace) {
  // Headless too: the last frame a sink sees after a failed load is the
  // screen with the report drawn, even with no retrace after it.
  test::TestPc machine;
  DrawnScreens drawn;
  machine.pc->adapter().set_frame_sink(&drawn);
  machine.console.interactive = true;
  EXPECT_EQ(machine.run_intro(), kErrorExitCode);
  EXPECT_EQ(drawn.count, 4) << "the report, CR LF, the prompt, CR LF";
  EXPECT_TRUE(std::any_of(drawn.last.begin(), drawn.last.end(), [](std::uint8_t b) { return b == 15; }));
}

}  // namespace
}  // namespace relief
