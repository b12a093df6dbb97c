// Holding back and polling the stop signals.
#include "tools/record/stop_requests.h"

#include <ctime>

#include "tools/tool_support.h"

namespace relief::tool {

StopRequests::StopRequests() {
  sigemptyset(&held_);
  sigaddset(&held_, SIGINT);
  sigaddset(&held_, SIGTERM);
  sigaddset(&held_, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &held_, &previous_);
}

StopRequests::~StopRequests() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void StopRequests::throw_if_requested() const {
  const timespec no_wait{};
  // Taking the signal here keeps it from ending the process once the mask is restored.
  if (sigtimedwait(&held_, nullptr, &no_wait) > 0) throw ToolError("interrupted; nothing was written");
}

}  // namespace relief::tool
