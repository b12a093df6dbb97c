// The console of a desktop run: standard output, and a key wait on the
// controlling terminal.
#pragma once

#include "platform/dos/console.h"

namespace relief {

class TerminalConsole final : public Console {
 public:
  void write_text(std::string_view text) override;
  bool is_interactive() override;
  // Ends at a key, at the end of input, or at SIGTERM or SIGHUP.
  void wait_for_key() override;
};

}  // namespace relief
