// The terminal host: a program on an emulated PC on the real clock, its
// display drawn in the terminal on standard output (over ssh, in a
// container, wherever there is no display). The program runs on a thread of
// its own; the terminal is fed from the calling thread, the latest picture
// whenever it has taken the last, so a slow terminal never slows the timeline.
#pragma once

#include <functional>
#include <string>

#include "platform/emulated_pc.h"
#include "platform/hosts/host.h"
#include "platform/hosts/terminal/terminal_picture.h"
#include "platform/hosts/terminal/terminal_session.h"
#include "platform/hosts/window/window_host.h"

namespace relief {

struct TerminalOptions {
  TerminalProtocol protocol = TerminalProtocol::Auto;
  // Told of the run as the window tells its observer: a picture is
  // presented once all of its bytes went to the terminal.
  WindowRunObserver* observer = nullptr;
};

// Runs `program` until it ends, q, Esc or Ctrl-C is pressed, or SIGINT,
// SIGTERM or SIGHUP comes; returns its exit code, 0 when stopped. The
// terminal is as it was before on every way out; the run-time's error report,
// drawn on the PC's screen, also goes to standard output once it is. Throws
// TerminalError when the terminal cannot play or is lost.
int run_in_terminal(const PcProgram& program, const PcConfig& config, const TerminalOptions& options);

}  // namespace relief
