// The keys that end a player's run, as every host reads them: q and Esc
// stop it, Ctrl-C interrupts it as SIGINT would.
#pragma once

#include <signal.h>

namespace relief {

enum class StopKey { None, Quit, Interrupt };

inline constexpr char kEscapeKey = 0x1b;
inline constexpr char kCtrlC = 0x03;

// `key` as a terminal sends it: Ctrl-C as its control byte.
constexpr StopKey stop_key_of(char key) {
  if (key == 'q' || key == 'Q' || key == kEscapeKey) return StopKey::Quit;
  return key == kCtrlC ? StopKey::Interrupt : StopKey::None;
}

// A run stopped by `signal` (0: by the user's q or Esc) ends with 128 + the signal.
constexpr int stopped_exit_code(int signal) { return signal == 0 ? 0 : 128 + signal; }
constexpr int stopped_exit_code(StopKey key) { return key == StopKey::Interrupt ? stopped_exit_code(SIGINT) : 0; }

}  // namespace relief
