// Keys pressed in the window, passed from the window's thread to a key wait
// on the intro's thread, and the host's word that the run is over.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/posix/file_descriptor.h"

namespace relief {

class WindowKeys {
 public:
  // Throws std::system_error when no wake-up descriptor can be made.
  WindowKeys();

  // Window thread: a key went down.
  void press();
  // Window thread: the run is ending; every wait ends now, and later ones at once.
  void close();

  std::uint64_t presses() const { return presses_.load(); }
  bool closed() const { return closed_.load(); }
  // Readable after a press or the close; clear_wake() makes it quiet again.
  int wake_fd() const { return wake_.get(); }
  void clear_wake();

 private:
  void wake();

  FileDescriptor wake_;
  std::atomic<std::uint64_t> presses_{0};
  std::atomic<bool> closed_{false};
};

}  // namespace relief
