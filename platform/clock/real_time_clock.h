// Emulated time on the host's steady clock, for hosts that play the intro as
// it happens: a retrace every 1/70.0863 s of real time, waits that sleep.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/clock/emu_clock.h"

namespace relief {

class RealTimeClock final : public EmuClock {
 public:
  using Clock = std::chrono::steady_clock;

  // Emulated time `start` is now.
  explicit RealTimeClock(EmuTime start);

  EmuTime now() const override;
  // The real machine's own speed is the cost of its work, so charging adds
  // nothing; it only ends the run once a stop has been requested.
  void charge(EmuTime duration) override;
  // Sleeps until the deadline's real time; throws HostStopped once a stop has
  // been requested, also in the middle of a sleep.
  void wait_until(EmuTime deadline) override;

  // From any thread: the current or next wait, or the next charged access,
  // throws HostStopped.
  void request_stop();

  // The real moment at which emulated time `time` is reached.
  Clock::time_point real_time_of(EmuTime time) const;

 private:
  EmuTime start_;
  Clock::time_point origin_;
  std::atomic<bool> stop_requested_{false};
  std::mutex stop_mutex_;
  std::condition_variable stop_signal_;
};

}  // namespace relief
