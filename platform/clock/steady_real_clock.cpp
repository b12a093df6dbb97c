// The steady clock and its interruptible sleep.
#include "platform/clock/steady_real_clock.h"

#include <chrono>
#include <ctime>

#include "platform/clock/emulated_clock.h"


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
  // The flag is tested before sleeping and after each wake-up, so an earlier stop returns at once
  // and a spurious wake-up sleeps on.
  stop_signal_.wait_until(lock, deadline,
                          [this] { return stop_requested_.load(); });
}

void SteadyRealClock::request_stop() {
  {
    // Without the mutex the flag could change between a sleeper's test and its sleep, and the
    // notification would be lost.
    const std::lock_guard lock(mutex_);
    stop_requested_.store(true);
  }
  stop_signal_.notify_all();
}

double time_of_day_at_power_on() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t whole_seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole_seconds, &local);
  // Measured from the converted second, so the sum holds even if to_time_t rounds up and this is
  // negative.
  const double fraction =
      std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(whole_seconds)).count();
  // 1,600,000 ticks at 25,175,000,000 a second, about 64 microseconds, taken off to get back to
  // emulated time 0.
  const double power_on = static_cast<double>(kPowerOnTime) / static_cast<double>(kTicksPerSecond);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction - power_on;
}

}  // namespace relief
