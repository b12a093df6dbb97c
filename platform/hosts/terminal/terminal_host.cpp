// The terminal host: signals, the terminal, then one run after another on a
// thread of its own while the calling thread draws its pictures and reads
// its keys.
#include "platform/hosts/terminal/terminal_host.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/hosts/realtime/host_signals.h"
#include "platform/hosts/realtime/program_thread.h"
#include "platform/hosts/terminal/player_console.h"
#include "platform/hosts/terminal/terminal_player.h"

namespace relief {

namespace {

// What the player acts on besides the stops: a new size, a suspension and
// the continuation after it.
constexpr int kPlayerSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

}  // namespace

int run_in_terminal(const PcProgram& program, const PcConfig& config, const TerminalOptions& options) {
  // Blocked before any thread starts (libchafa's too), so that every thread
  // leaves them to the descriptor: every signal that would end the player
  // gives the terminal back first.
  HostSignals signals(terminating_signals(), kPlayerSignals);
  std::string report;
  int exit_code = 0;
  {
    // Asked before the terminal is taken over, so that a note stays on the user's screen.
    const SettledProtocol protocol = settle_protocol_on(STDOUT_FILENO, options.protocol);
    if (!protocol.note.empty()) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, protocol.note.c_str());
    TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
    TerminalPicture picture(protocol.protocol);
    session.set_farewell(picture.clear(), picture.clear(true));
    const bool interactive = isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
    TerminalPlayer player(session, picture, signals, options);
    const WakeDescriptor wait_began;
    for (;;) {
      PlayerConsole* console = nullptr;
      ProgramThread run(program, config,
                        {.shows_pictures = true,
                         .last_picture = LastPicture::Shown,
                         .observer = options.observer,
                         .make_console = [&](KeyRelay& keys) {
                           auto made = std::make_unique<PlayerConsole>(keys, interactive, wait_began);
                           console = made.get();
                           return made;
                         }});
      const TerminalRunOutcome outcome = player.play(run, *console, wait_began);
      exit_code = outcome.exit_code;
      report = console->text();
      if (!options.loop || outcome.stopped || exit_code != 0) break;
    }
  }
  // Standard output is the user's screen again: the report goes where it would have.
  std::fwrite(report.data(), 1, report.size(), stdout);
  std::fflush(stdout);
  return exit_code;
}

}  // namespace relief
