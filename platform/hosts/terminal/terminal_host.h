// The terminal host: a program on an emulated PC on the real clock, its
// display drawn in the terminal on standard output (over ssh, in a
// container, wherever there is no display). The program runs on a thread of
// its own; the terminal is fed from the calling thread, the latest picture
// whenever it has taken the last, so a slow terminal never slows the timeline.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/emulated_pc.h"
#include "platform/hosts/host.h"
#include "platform/hosts/realtime/run_observer.h"
#include "platform/hosts/terminal/terminal_picture.h"
#include "platform/hosts/terminal/terminal_session.h"

namespace relief {

struct TerminalOptions {
  TerminalProtocol protocol = TerminalProtocol::Auto;
  // Told of the run as the window tells its observer: a picture is
  // presented once all of its bytes went to the terminal, or at once when it
  // needed none (the terminal shows it already).
  RunObserver* observer = nullptr;
  // Play the program again and again, until a stop or a run that fails.
  bool loop = false;
  // The plain reason for the run-time's error report (its text given), for
  // the status line under the picture while the report waits for a key.
  std::function<std::string(std::string_view report)> explain_report;
};

// Runs `program` until it ends, q, Esc or Ctrl-C is pressed, or a signal
// that would end the process comes; returns its exit code: 0 when stopped by
// q or Esc, 130 by Ctrl-C, 128 + N by signal N. Ctrl-Z and SIGTSTP suspend
// it, giving the terminal back until it continues. The terminal is as it was
// before on every way out (a fault too, before it strikes), and a terminal that takes no output keeps the
// player at most two seconds past the run; the run-time's error report,
// drawn on the PC's screen, also goes to standard output once it is. Throws
// TerminalError when the terminal cannot play or is lost.
int run_in_terminal(const PcProgram& program, const PcConfig& config, const TerminalOptions& options);

}  // namespace relief
