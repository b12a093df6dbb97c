// The console of a run in the terminal: the terminal shows the report as the
// PC's teletype drew it, and its text is kept for standard output once the
// terminal is the user's again; the key wait takes a key from the terminal's
// thread, which it tells when the wait begins.
#pragma once

#include <mutex>
#include <string>

#include "platform/dos/console.h"
#include "platform/hosts/realtime/key_relay.h"
#include "platform/hosts/realtime/wake_descriptor.h"

namespace relief {

class PlayerConsole final : public Console {
 public:
  PlayerConsole(KeyRelay& keys, bool interactive, const WakeDescriptor& wait_began)
      : keys_(keys), interactive_(interactive), wait_began_(wait_began) {}

  void write_text(std::string_view text) override;
  bool is_interactive() override { return interactive_; }
  void wait_for_key() override { keys_.wait_for_key(wait_began_); }
  std::string text();

 private:
  KeyRelay& keys_;
  bool interactive_;
  const WakeDescriptor& wait_began_;
  std::mutex mutex_;
  std::string text_;
};

}  // namespace relief
