// The window's console: the report on standard output and over mode 13's
// screen, and the key wait that the terminal or the window ends.
#include "platform/hosts/window/window_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdio>
#include <thread>

#include "platform/dos/error_report.h"
#include "platform/text/font8x8.h"

namespace relief {
namespace {

constexpr std::uint8_t kBackground = 3;

// Standard output goes to a file while this lives.
class CapturedStdout {
 public:
  CapturedStdout() : file_(std::tmpfile()), saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    dup2(fileno(file_), STDOUT_FILENO);
  }
  ~CapturedStdout() {
    restore();
    std::fclose(file_);
  }
  std::string text() {
    restore();
    std::string text;
    std::rewind(file_);
    for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) text += static_cast<char>(c);
    return text;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_;
};

class WindowConsoleTest : public ::testing::Test {
 protected:
  WindowConsoleTest() {
    adapter.set_mode(VideoMode::Graphics320x200);
    for (std::size_t i = 0; i < kScreenBytes; ++i) adapter.store_video_byte(static_cast<std::uint16_t>(i), kBackground);
    console.draw_on(adapter);
  }

  // Whether the screen shows `c` in the text colour in cell (column, row),
  // every other pixel of the cell untouched.
  ::testing::AssertionResult shows(char c, int column, int row, std::uint8_t background = kBackground) const {
    const auto rows = glyph_rows(c);
    for (int y = 0; y < kGlyphHeight; ++y) {
      for (int x = 0; x < kGlyphWidth; ++x) {
        const bool set = (rows[static_cast<std::size_t>(y)] & (0x80 >> x)) != 0;
        const std::uint8_t want = set ? WindowConsole::kTextColour : background;
        const std::uint8_t got = adapter.screen()[static_cast<std::size_t>((row * 8 + y) * kScreenWidth + column * 8 + x)];
        if (got != want) {
          return ::testing::AssertionFailure() << "'" << c << "' at cell (" << column << ", " << row << "), pixel ("
                                               << x << ", " << y << ") is " << int{got};
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Writes `text`; returns what reached standard output.
  std::string write(const std::string& text) {
    CapturedStdout out;
    console.write_text(text);
    return out.text();
  }

  VirtualClock clock{VgaAdapter::kPowerOnTime};
  VgaAdapter adapter{clock};
  LatestFrame latest;
  WindowKeys keys;
  WindowConsole console{latest, keys};
};

TEST_F(WindowConsoleTest, TheReportGoesToStandardOutputAndOverTheScreen) {
  const std::string report = format_error_report(53, {0x1000, 0x0080});
  EXPECT_EQ(write(report), report);
  // CR LF first: the text starts on the second row.
  const std::string text = "File not found in module KARVEN   at address 1000:0080";
  for (std::size_t i = 0; i < text.size(); ++i) {
    EXPECT_TRUE(shows(text[i], static_cast<int>(i % 40), 1 + static_cast<int>(i / 40)));
  }
  for (int column = 0; column < 40; ++column) EXPECT_TRUE(shows(' ', column, 0));
  // The window gets the screen with the text at once, not at the next retrace.
  Picture picture;
  std::uint64_t retrace = 0;
  ASSERT_EQ(latest.take_newer(picture, retrace, std::chrono::steady_clock::now()), LatestFrame::Wait::NewPicture);
  EXPECT_TRUE(std::equal(picture.screen.begin(), picture.screen.end(), adapter.screen().begin()));
}

TEST_F(WindowConsoleTest, CarriageReturnLineFeedAndWrappingMoveTheCursorLikeTheTeletype) {
  write("AB\r\nC");
  EXPECT_TRUE(shows('A', 0, 0));
  EXPECT_TRUE(shows('B', 1, 0));
  EXPECT_TRUE(shows('C', 0, 1));
  write("\r" + std::string(39, '-') + "XY");
  EXPECT_TRUE(shows('X', 40 - 1, 1));
  EXPECT_TRUE(shows('Y', 0, 2));
}

TEST_F(WindowConsoleTest, BelowTheLastRowTheScreenScrollsUp) {
  write("top\r\n");
  for (int line = 1; line < 25; ++line) write("\r\n");
  write("end");
  // "top" has left the screen, the blank line below it is now the first, and
  // the new line came in at the bottom in colour 0.
  for (int column = 0; column < 3; ++column) EXPECT_TRUE(shows(' ', column, 0));
  EXPECT_TRUE(shows(' ', 0, 23));
  EXPECT_TRUE(shows('e', 0, 24, 0));
  EXPECT_TRUE(shows('d', 2, 24, 0));
  EXPECT_TRUE(shows(' ', 3, 24, 0));
}

TEST_F(WindowConsoleTest, TextScreensShowNothing) {
  adapter.set_mode(VideoMode::Text80x25);
  EXPECT_EQ(write("\r\nFile not found\r\n"), "\r\nFile not found\r\n");
  EXPECT_TRUE(std::all_of(adapter.screen().begin(), adapter.screen().end(), [](std::uint8_t b) { return b == 0; }));
  Picture picture;
  std::uint64_t retrace = 0;
  EXPECT_EQ(latest.take_newer(picture, retrace, std::chrono::steady_clock::now()), LatestFrame::Wait::TimedOut);
}

// A terminal that no key comes from unless the test writes one.
class SilentTerminal {
 public:
  SilentTerminal() { EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0); }
  ~SilentTerminal() {
    close(fds_[0]);
    close_writing_end();
  }
  int input() const { return fds_[0]; }
  void type(char key) { EXPECT_EQ(write(fds_[1], &key, 1), 1); }
  void close_writing_end() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// Does `act` again and again on another thread until the wait has ended.
void wait_while(WindowConsole& console, const std::function<void()>& act) {
  std::atomic<bool> waiting{true};
  std::thread actor([&] {
    while (waiting.load()) {
      act();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  console.wait_for_key();
  waiting.store(false);
  actor.join();
}

TEST(WindowConsoleKeyWait, EndsOnAKeyInTheWindow) {
  SilentTerminal terminal;
  LatestFrame latest;
  WindowKeys keys;
  WindowConsole console(latest, keys, terminal.input());
  wait_while(console, [&keys] { keys.press(); });
  EXPECT_FALSE(keys.closed());
}

TEST(WindowConsoleKeyWait, EndsOnAKeyInTheTerminalAndTakesIt) {
  SilentTerminal terminal;
  LatestFrame latest;
  WindowKeys keys;
  WindowConsole console(latest, keys, terminal.input());
  std::atomic<bool> typed{false};
  wait_while(console, [&] {
    if (!typed.exchange(true)) terminal.type('k');
  });
  char left = 0;
  EXPECT_EQ(fcntl(terminal.input(), F_SETFL, O_NONBLOCK), 0);
  EXPECT_EQ(read(terminal.input(), &left, 1), -1) << "the key was read";
}

TEST(WindowConsoleKeyWait, EndsWhenTheHostEndsTheRunOrTheTerminalsInputEnds) {
  {
    SilentTerminal terminal;
    LatestFrame latest;
    WindowKeys keys;
    WindowConsole console(latest, keys, terminal.input());
    wait_while(console, [&keys] { keys.close(); });
  }
  {
    SilentTerminal terminal;
    LatestFrame latest;
    WindowKeys keys;
    WindowConsole console(latest, keys, terminal.input());
    terminal.close_writing_end();
    console.wait_for_key();
  }
}

}  // namespace
}  // namespace relief
