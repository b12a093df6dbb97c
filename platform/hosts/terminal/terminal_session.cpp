// Taking the terminal over and giving it back.
#include "platform/hosts/terminal/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace relief {

namespace {

// Alternate screen, cursor hidden, screen cleared; and the way back.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
constexpr std::string_view kLeave = "\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l";
// How long the way back waits for a terminal that takes nothing before it
// drops what is queued, and then again: the player ends soon all the same.
constexpr auto kLeavePatience = std::chrono::milliseconds(400);
// Ends an escape sequence or an image's string that a drop cut off part way.
constexpr std::string_view kCutOff = "\x1b\\";

TerminalSize size_of(int fd) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row, size.ws_xpixel, size.ws_ypixel};
}

std::string describe(TerminalSize size) {
  return std::to_string(size.columns) + " x " + std::to_string(size.rows);
}

}  // namespace

TerminalSession::TerminalSession(int input_fd, int output_fd) : terminal_fd_(output_fd) {
  if (isatty(output_fd) != 1 || tcgetattr(output_fd, &saved_) != 0) {
    throw TerminalError("standard output is not a terminal: the intro plays only in one");
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) {
    throw TerminalError(std::string("this terminal (TERM=") + (term != nullptr ? term : "") +
                        ") cannot place or colour its cells");
  }
  const TerminalSize size = size_of(output_fd);
  if (size.columns < kMinimumColumns || size.rows < kMinimumRows) {
    throw TerminalError("the terminal is " + describe(size) + " cells; the intro needs at least " +
                        describe({kMinimumColumns, kMinimumRows}));
  }
  const char* name = ttyname(output_fd);
  if (name != nullptr) output_ = FileDescriptor(open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!output_.is_open()) throw TerminalError(std::string("cannot open the terminal: ") + std::strerror(errno));

  playing_ = saved_;
  playing_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  // Keys come as bytes (Ctrl-C and Ctrl-Z too) only from a terminal this
  // reads; otherwise they stay signals, the one way to stop from it.
  if (isatty(input_fd) == 1) {
    input_fd_ = input_fd;
    playing_.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  }
  playing_.c_cc[VMIN] = 1;
  playing_.c_cc[VTIME] = 0;
  set_farewell("", "");
  take_over();
}

void TerminalSession::set_farewell(std::string bytes, std::string after_cut_off) {
  farewell_ = std::move(bytes);
  farewell_after_cut_off_ = std::move(after_cut_off);
  rescue_.reset();
  rescue_.emplace(output_.get(), saved_, playing_, std::string(kCutOff) + farewell_after_cut_off_ + std::string(kLeave));
}

TerminalSession::~TerminalSession() { give_back(); }

void TerminalSession::suspend() { give_back(); }

void TerminalSession::resume() {
  given_back_ = false;
  take_over();
}

void TerminalSession::take_over() {
  rescue_->arm(true);
  tcsetattr(terminal_fd_, TCSANOW, &playing_);
  send(kEnter);
}

void TerminalSession::give_back() {
  if (given_back_) return;
  given_back_ = true;
  rescue_->arm(false);
  std::string leave = cut_off_ ? std::string(kCutOff) + farewell_after_cut_off_ : farewell_;
  leave += kLeave;
  if (!send(leave)) {
    // Taking nothing: what it has not taken of the pictures goes, output
    // stopped by XOFF starts again (as XON-XOFF flow control turned off
    // does), and the way back, cut-off image ended first, is queued for when
    // the terminal reads again.
    tcflush(terminal_fd_, TCOFLUSH);
    termios flowing = playing_;
    flowing.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(terminal_fd_, TCSANOW, &flowing);
    send(std::string(kCutOff) + farewell_after_cut_off_ + std::string(kLeave));
  }
  cut_off_ = false;
  tcsetattr(terminal_fd_, TCSANOW, &saved_);
}

TerminalSize TerminalSession::size() const { return size_of(terminal_fd_); }

// Waits for a terminal that is slow to take them, but not for ever; true
// once all of them went, or the terminal is gone (nothing to give back).
bool TerminalSession::send(std::string_view bytes) const {
  const auto deadline = std::chrono::steady_clock::now() + kLeavePatience;
  while (!bytes.empty()) {
    const ssize_t wrote = write(output_.get(), bytes.data(), bytes.size());
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
      continue;
    }
    if (wrote < 0 && errno != EAGAIN && errno != EINTR) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd out{output_.get(), POLLOUT, 0};
    poll(&out, 1, static_cast<int>(left.count()));
  }
  return true;
}

}  // namespace relief
