// The console of a run in a window: standard output exactly as on a terminal
// (the emulated PC draws the same text on its screen), and a key wait that a
// key in the terminal or in the window ends, after the user is told, on
// standard error, what the report means.
#pragma once

#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/dos/terminal_console.h"
#include "platform/hosts/realtime/key_relay.h"

namespace relief {

class WindowConsole final : public Console {
 public:
  // `explain` gives what the user is told of the report before its key
  // wait; nothing when it gives "".
  explicit WindowConsole(KeyRelay& keys, int terminal_fd = STDIN_FILENO,
                         std::function<std::string(std::string_view report)> explain = {});

  void write_text(std::string_view text) override;
  bool is_interactive() override { return terminal_.is_interactive(); }
  void wait_for_key() override;

 private:
  TerminalConsole terminal_;
  KeyRelay& keys_;
  int terminal_fd_;
  std::function<std::string(std::string_view report)> explain_;
  // What was written, for `explain_`: only the program's thread writes and waits.
  std::string report_;
};

}  // namespace relief
