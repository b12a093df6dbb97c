// Keys passed from the host's thread (the window's events, the terminal's
// bytes) to a key wait on the program's thread, and the host's word that the
// run is over.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/hosts/realtime/wake_descriptor.h"

namespace relief {

class KeyRelay {
 public:
  // Host's thread: a key went down.
  void press();
  // Host's thread: the run is ending; every wait ends now, and later ones at once.
  void close();

  std::uint64_t presses() const { return presses_.load(); }
  bool closed() const { return closed_.load(); }
  // Readable after a press or the close; clear_wake() makes it quiet again.
  int wake_fd() const { return wake_.fd(); }
  void clear_wake() const { wake_.drain(); }

  // Program's thread: until a key pressed after the call, or the close.
  // `began` is poked once the wait is on, for a host that shows it.
  void wait_for_key(const WakeDescriptor& began);
  // True while wait_for_key waits: a host's stop keys are then the key it waits for.
  bool waiting() const { return waiting_.load(); }

 private:
  WakeDescriptor wake_;
  std::atomic<std::uint64_t> presses_{0};
  std::atomic<bool> closed_{false};
  std::atomic<bool> waiting_{false};
};

}  // namespace relief
