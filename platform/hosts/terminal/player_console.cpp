// The terminal's console: the report's text kept under a lock, for it is
// written on the program's thread and read on the terminal's.
#include "platform/hosts/terminal/player_console.h"

namespace relief {

void PlayerConsole::write_text(std::string_view text) {
  const std::lock_guard lock(mutex_);
  text_ += text;
}

std::string PlayerConsole::text() {
  const std::lock_guard lock(mutex_);
  return text_;
}

}  // namespace relief
