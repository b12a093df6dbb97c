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

constexpr double kNanosecondsPerMs = 1e6;
constexpr double kSpinMs = 4;
// How often a hidden page looks whether it is shown again, should no wake come.
constexpr double kPausePollMs = 100;

double now_ms() { return emscripten_get_now(); }

}  // namespace

std::int64_t PageClock::now_ns() { return static_cast<std::int64_t>(now_ms() * kNanosecondsPerMs); }

void PageClock::sleep_until(std::int64_t deadline_ns) {
  while (control_.paused() && !control_.stop_requested()) relief_page_sleep(kPausePollMs);
  const double deadline_ms = static_cast<double>(deadline_ns) / kNanosecondsPerMs;
  const double left = deadline_ms - now_ms();
  if (left > kSpinMs) {
    relief_page_sleep(left - kSpinMs);
    return;
  }
  while (now_ns() < deadline_ns) {
  }
}

}  // namespace relief
