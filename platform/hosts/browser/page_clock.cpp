// A run's sleep is a timer, and its last fraction of a millisecond is spun on
// the clock. A browser shows the canvas at its next vsync anyway: spinning
// longer to land a retrace start to the microsecond only burns the CPU.
#include "platform/hosts/browser/page_clock.h"

#include <emscripten.h>

#include <cmath>

// A timer sleep that the page may end early (Module.reliefWake): a key, a
// click, a stop, or the page shown again after a hidden tab's slowed timers.
// A timer set in a timer's callback (as the resumed run sets its next one)
// counts as nested, and browsers hold nested timers back to 4 ms; one set in
// a message's callback keeps its time, so each sleep's timer is set from a
// message the sleep posts to itself.
// clang-format off
EM_ASYNC_JS(void, relief_page_sleep, (double ms), {
  if (!Module.reliefUnnested) {
    const channel = new MessageChannel();
    const queued = [];
    channel.port1.onmessage = () => queued.shift()();
    Module.reliefUnnested = (start) => {
      queued.push(start);
      channel.port2.postMessage(null);
    };
  }
  await new Promise((resolve) => {
    let timer = null;
    Module.reliefUnnested(() => { timer = setTimeout(resolve, ms); });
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
// Less than this before the deadline is spun rather than slept: a timer costs more.
constexpr double kSpinMs = 0.5;
// How often a hidden page looks whether it is shown again, should no wake come.
constexpr double kPausePollMs = 100;

double now_ms() { return emscripten_get_now(); }

}  // namespace

std::int64_t PageClock::now_ns() { return static_cast<std::int64_t>(now_ms() * kNanosecondsPerMs); }

void PageClock::sleep_until(std::int64_t deadline_ns) {
  while (control_.paused() && !control_.stop_requested()) relief_page_sleep(kPausePollMs);
  const double deadline_ms = static_cast<double>(deadline_ns) / kNanosecondsPerMs;
  const double left = deadline_ms - now_ms();
  // A timer's delay counts whole milliseconds (a fraction is cut off): it
  // ends up to kSpinMs early, left to spin, or up to kSpinMs late.
  if (left > kSpinMs) {
    relief_page_sleep(std::ceil(left - kSpinMs));
    return;
  }
  while (now_ns() < deadline_ns) {
  }
}

}  // namespace relief
