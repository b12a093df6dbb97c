// The console of a run in a window: standard output exactly as on a terminal
// (the emulated PC draws the same text on its screen), and a key wait that a
// key in the terminal or in the window ends.
#pragma once

#include <unistd.h>

#include "platform/dos/terminal_console.h"
#include "platform/hosts/window/window_keys.h"

namespace relief {

class WindowConsole final : public Console {
 public:
  explicit WindowConsole(WindowKeys& keys, int terminal_fd = STDIN_FILENO);

  void write_text(std::string_view text) override { terminal_.write_text(text); }
  bool is_interactive() override { return terminal_.is_interactive(); }
  void wait_for_key() override;

 private:
  TerminalConsole terminal_;
  WindowKeys& keys_;
  int terminal_fd_;
};

}  // namespace relief
