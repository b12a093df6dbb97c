// The page's real clock: performance.now(), and sleeps that hand the thread
// back to the browser (Asyncify) so it can composite, take input and run
// timers in the meantime.
#pragma once

#include "platform/hosts/browser/paced_clock.h"

namespace relief {

class PageClock final : public RealClock {
 public:
  double now_ms() const override;
  void sleep_until(double deadline_ms) override;
};

}  // namespace relief
