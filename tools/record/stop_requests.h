// Ctrl-C, SIGTERM and SIGHUP while output is being written: held back and
// turned into an error at the next frame, so the half-written output is
// removed on the way out instead of being left behind.
#pragma once

#include <signal.h>

namespace relief::tool {

class StopRequests {
 public:
  StopRequests();
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  // Throws ToolError when one of the signals has arrived.
  void throw_if_requested() const;
  // The mask in force before: what child processes should start with.
  const sigset_t& previous_mask() const { return previous_; }

 private:
  sigset_t held_{};
  sigset_t previous_{};
};

}  // namespace relief::tool
