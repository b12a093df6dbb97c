// Standard output and the key wait on a raw terminal.
#include "platform/dos/terminal_console.h"

#include <unistd.h>

#include <cstdio>

#include "platform/posix/raw_terminal.h"
#include "platform/posix/signals.h"

namespace relief {

void TerminalConsole::write_text(std::string_view text) {
  for (char c : text) std::fputc(c, stdout);
  std::fflush(stdout);
}

bool TerminalConsole::is_interactive() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

void TerminalConsole::wait_for_key() {
  // SIGTERM and SIGHUP end the wait rather than the process, so the terminal
  // leaves raw mode; blocked before it enters it, none can slip past the wait.
  StopSignals stop({SIGTERM, SIGHUP});
  const RawTerminal raw(STDIN_FILENO);
  tcflush(STDIN_FILENO, TCIFLUSH);
  // A key, end of input, a broken terminal or a stop signal all end the wait.
  if (stop.wait_for(STDIN_FILENO, POLLIN) == StopSignals::Wait::Ready) {
    char key = 0;
    [[maybe_unused]] const ssize_t got = read(STDIN_FILENO, &key, 1);
  }
  tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace relief
