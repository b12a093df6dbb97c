// The window's console: the report on standard output and on the screen, and
// a key wait on the terminal and the window together.
#include "platform/hosts/window/window_console.h"

#include <poll.h>
#include <termios.h>

#include <array>
#include <cerrno>

#include "platform/text/font8x8.h"

namespace relief {

namespace {

// Mode 13's teletype: 40 x 25 cells of 8 x 8 pixels.
constexpr int kColumns = kScreenWidth / kGlyphWidth;
constexpr int kRows = kScreenHeight / kGlyphHeight;
constexpr std::uint8_t kLeftmostPixel = 0x80;
constexpr std::uint8_t kScrolledInColour = 0;

// One byte from the terminal, or its end of input (or its loss), ends the wait.
bool terminal_key_came(const pollfd& terminal, int fd) {
  if ((terminal.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return false;
  char key = 0;
  [[maybe_unused]] const ssize_t got = read(fd, &key, 1);
  return true;
}

}  // namespace

WindowConsole::WindowConsole(LatestFrame& latest, WindowKeys& keys, int terminal_fd)
    : latest_(latest), keys_(keys), terminal_fd_(terminal_fd) {}

void WindowConsole::write_text(std::string_view text) {
  terminal_.write_text(text);
  if (adapter_ == nullptr || adapter_->mode() != VideoMode::Graphics320x200) return;
  for (char c : text) put_character(c);
  latest_.show(adapter_->retraces_started(), adapter_->mode(), adapter_->screen(), adapter_->dac());
}

void WindowConsole::wait_for_key() {
  const RawTerminal raw(terminal_fd_);
  tcflush(terminal_fd_, TCIFLUSH);
  // Keys pressed in the window before the wait are emptied with the buffer.
  const std::uint64_t presses_before = keys_.presses();
  std::array<pollfd, 2> sources{pollfd{terminal_fd_, POLLIN, 0}, pollfd{keys_.wake_fd(), POLLIN, 0}};
  while (!keys_.closed() && keys_.presses() == presses_before) {
    if (poll(sources.data(), sources.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;  // nothing can be waited on any more: the wait ends as if a key came
    }
    // A wake descriptor gone bad would keep the poll ready for ever.
    if ((sources[1].revents & (POLLERR | POLLNVAL)) != 0) break;
    if (terminal_key_came(sources[0], terminal_fd_)) break;
    if (sources[1].revents != 0) keys_.clear_wake();
  }
  tcflush(terminal_fd_, TCIFLUSH);
}

void WindowConsole::put_character(char c) {
  switch (c) {
    case '\r': column_ = 0; break;
    case '\n': next_line(); break;
    default:
      draw_glyph(c);
      if (++column_ == kColumns) {
        column_ = 0;
        next_line();
      }
  }
}

void WindowConsole::draw_glyph(char c) {
  const auto rows = glyph_rows(c);
  for (int y = 0; y < kGlyphHeight; ++y) {
    for (int x = 0; x < kGlyphWidth; ++x) {
      if ((rows[static_cast<std::size_t>(y)] & (kLeftmostPixel >> x)) == 0) continue;
      const int offset = (row_ * kGlyphHeight + y) * kScreenWidth + column_ * kGlyphWidth + x;
      adapter_->store_video_byte(static_cast<std::uint16_t>(offset), kTextColour);
    }
  }
}

// Below the last row the screen scrolls up one line.
void WindowConsole::next_line() {
  if (row_ + 1 < kRows) {
    ++row_;
    return;
  }
  constexpr int kLineBytes = kScreenWidth * kGlyphHeight;
  for (int offset = 0; offset < static_cast<int>(kScreenBytes); ++offset) {
    const int from = offset + kLineBytes;
    const std::uint8_t value = from < static_cast<int>(kScreenBytes)
                                   ? adapter_->load_video_byte(static_cast<std::uint16_t>(from))
                                   : kScrolledInColour;
    adapter_->store_video_byte(static_cast<std::uint16_t>(offset), value);
  }
}

}  // namespace relief
