// Timers wake a millisecond or more late, and a few milliseconds late when
// nested deeply: the sleep ends a little early and the last stretch is spun
// on the clock, so that retrace starts land on time.
#include "platform/hosts/browser/page_clock.h"

#include <emscripten.h>

namespace relief {

namespace {

constexpr double kSpinMs = 4;

}  // namespace

double PageClock::now_ms() const { return emscripten_get_now(); }

void PageClock::sleep_until(double deadline_ms) {
  for (;;) {
    const double left = deadline_ms - emscripten_get_now();
    if (left <= 0) return;
    if (left > kSpinMs) {
      emscripten_sleep(static_cast<unsigned>(left - kSpinMs));
    }
  }
}

}  // namespace relief
