// Timers wake a millisecond or more late, and a few milliseconds late when
// nested deeply: the sleep ends a little early and the last stretch is spun
// on the clock, so that retrace starts land on time.
#include "platform/hosts/browser/page_clock.h"

#include <emscripten.h>

// A timer sleep that the page may end early (Module.reliefWake): a key, a
// click, a stop, or the page shown again after a hidden tab's slowed timers.
// clang-format off
EM_ASYNC_JS(void, relief_page_sleep, (double ms), {
  await new Promise((resolve) => {
    const timer = setTimeout(resolve, ms);
    Module.reliefWake = () => {
      clearTimeout(timer);
      resolve();
    };
  });
  Module.reliefWake = null;
});
// clang-format on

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
      relief_page_sleep(left - kSpinMs);
    }
  }
}

}  // namespace relief
