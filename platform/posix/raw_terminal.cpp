// Raw mode on and off with termios.
#include "platform/posix/raw_terminal.h"

namespace relief {

RawTerminal::RawTerminal(int fd) : fd_(fd) {
  active_ = tcgetattr(fd_, &saved_) == 0;
  if (!active_) return;
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &raw);
}

RawTerminal::~RawTerminal() {
  if (active_) tcsetattr(fd_, TCSANOW, &saved_);
}

}  // namespace relief
