// The window's console: a key wait on the terminal and the window together.
#include "platform/hosts/window/window_console.h"

#include <poll.h>
#include <termios.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/posix/raw_terminal.h"

namespace relief {

namespace {

// One byte from the terminal, or its end of input (or its loss), ends the wait.
bool terminal_key_came(const pollfd& terminal, int fd) {
  if ((terminal.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return false;
  char key = 0;
  [[maybe_unused]] const ssize_t got = read(fd, &key, 1);
  return true;
}

}  // namespace

WindowConsole::WindowConsole(KeyRelay& keys, int terminal_fd,
                             std::function<std::string(std::string_view report)> explain)
    : keys_(keys), terminal_fd_(terminal_fd), explain_(std::move(explain)) {}

void WindowConsole::write_text(std::string_view text) {
  terminal_.write_text(text);
  if (explain_) report_ += text;
}

void WindowConsole::wait_for_key() {
  if (explain_) {
    const std::string explanation = explain_(report_);
    if (!explanation.empty()) std::fprintf(stderr, "%s\n", explanation.c_str());
  }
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

}  // namespace relief
