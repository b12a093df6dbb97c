// The steady clock and its interruptible sleep.
#include "platform/clock/steady_real_clock.h"

#include <chrono>

namespace relief {

namespace {
using Clock = std::chrono::steady_clock;
}

std::int64_t SteadyRealClock::now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

void SteadyRealClock::sleep_until(std::int64_t deadline_ns) {
  std::unique_lock lock(mutex_);
  const Clock::time_point deadline(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(deadline_ns)));
  stop_signal_.wait_until(lock, deadline,
                          [this] { return stop_requested_.load(); });
}

void SteadyRealClock::request_stop() {
  {
    const std::lock_guard lock(mutex_);
    stop_requested_.store(true);
  }
  stop_signal_.notify_all();
}

}  // namespace relief
