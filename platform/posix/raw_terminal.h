// A terminal in raw mode for a scope: what a key wait on a desktop needs.
#pragma once

#include <termios.h>

namespace relief {

// The terminal on `fd` in raw mode (no line editing, no echo, no signal keys)
// for as long as this lives; nothing happens when `fd` is not a terminal.
class RawTerminal {
 public:
  explicit RawTerminal(int fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  int fd_;
  bool active_ = false;
  termios saved_{};
};

}  // namespace relief
