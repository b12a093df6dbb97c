// The terminal's side of a run: the run's latest picture drawn whenever the
// terminal has taken the last, the user's keys, the signals (stops, a new
// size, a suspension and its continuation), the report's status line.
#pragma once

#include <optional>
#include <string>

#include "platform/hosts/realtime/host_signals.h"
#include "platform/hosts/realtime/program_thread.h"
#include "platform/hosts/realtime/wake_descriptor.h"
#include "platform/hosts/terminal/pending_output.h"
#include "platform/hosts/terminal/player_console.h"
#include "platform/hosts/terminal/terminal_host.h"

namespace relief {

struct TerminalRunOutcome {
  int exit_code;
  // By q, Esc, Ctrl-C or a signal: no further run in a loop.
  bool stopped;
};

class TerminalPlayer {
 public:
  TerminalPlayer(TerminalSession& session, TerminalPicture& picture, HostSignals& signals,
                 const TerminalOptions& options);

  // Plays `run` to its end; `wait_began` is poked when its console waits for
  // a key. Returns the run's exit code, or the stop's.
  TerminalRunOutcome play(ProgramThread& run, PlayerConsole& console, const WakeDescriptor& wait_began);

 private:
  void take_signals(ProgramThread& run);
  void read_keys(ProgramThread& run);
  void stop(ProgramThread& run, int exit_code);
  void suspend();
  void resume();
  std::string status_bytes() const;

  TerminalSession& session_;
  TerminalPicture& picture_;
  HostSignals& signals_;
  const TerminalOptions& options_;
  TerminalSize size_;
  PendingOutput pending_;
  // While the report waits for a key: the status line, and what it says.
  bool waits_for_key_ = false;
  std::string status_;
  bool redraw_ = false;
  bool redraw_status_ = false;
  std::optional<int> stopped_;
};

}  // namespace relief
