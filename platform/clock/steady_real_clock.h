// The desktop's real clock: std::chrono::steady_clock, with sleeps that
// another thread can cut short to stop the run.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/clock/real_clock.h"

namespace relief {

class SteadyRealClock final : public RealClock {
 public:
  std::int64_t now_ns() override;
  // Returns at the deadline, or as soon as a stop is requested.
  void sleep_until(std::int64_t deadline_ns) override;

  // From any thread: every sleep ends now and later ones at once.
  void request_stop();
  bool stop_requested() const { return stop_requested_.load(); }

 private:
  std::atomic<bool> stop_requested_{false};
  std::mutex mutex_;
  std::condition_variable stop_signal_;
};

// The desktop's time of day at emulated time 0, in seconds since midnight, so
// that the emulated PC's clock reads like the one on the wall, as a DOS
// machine's does.
double time_of_day_at_power_on();

}  // namespace relief
