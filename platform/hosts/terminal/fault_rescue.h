// A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS) while
// the player holds the terminal gives it back first: its mode set back and
// the way back written, with what a signal handler may do (tcsetattr,
// write). The fault then strikes as it would have: a sanitizer's report, or
// the default's core. Faults cannot wait for a descriptor, as other signals
// do, for they strike the thread that made them.
#pragma once

#include <termios.h>

#include <string_view>

namespace relief {

class FaultRescue {
 public:
  // Armed while this lives and `arm(true)` holds: one at a time. The
  // terminal on `terminal_fd` (not blocking) is set back to `saved`.
  FaultRescue(int terminal_fd, const termios& saved, const termios& playing, std::string_view way_back);
  ~FaultRescue();
  FaultRescue(const FaultRescue&) = delete;
  FaultRescue& operator=(const FaultRescue&) = delete;

  // While the terminal is the user's (a suspension), a fault leaves it be.
  void arm(bool armed);
};

}  // namespace relief
