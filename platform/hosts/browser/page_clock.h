// The page's real clock: performance.now() in nanoseconds, and sleeps that
// hand the thread back to the browser (Asyncify) so it can composite, take
// input and run timers in the meantime. Only the emulated machine's waits
// may sleep on it: a slow machine's unpaced sweep, which has none, runs ahead
// in one go, and its pictures due before the run next sleeps reach the
// canvas only then. A hidden page holds the sleep until it is shown again;
// the paced clock then takes it for a stall and goes on where it was.
#pragma once

#include "platform/clock/real_clock.h"
#include "platform/hosts/browser/run_control.h"

namespace relief {

class PageClock final : public RealClock {
 public:
  explicit PageClock(const RunControl& control) : control_(control) {}

  std::int64_t now_ns() override;
  // Returns early when the page wakes the run (a key, a click, a stop, the
  // page shown again).
  void sleep_until(std::int64_t deadline_ns) override;
  SleepsIn sleeps_in() const override { return SleepsIn::WaitsOnly; }

 private:
  const RunControl& control_;
};

}  // namespace relief
