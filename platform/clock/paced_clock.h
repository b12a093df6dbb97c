// The one clock model of every host: emulated time that only waiting and
// charged accesses move, exactly as headless, so every host shows the
// trace's frames. A real-time host then holds each retrace start back until
// its real clock reaches that moment.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock/emu_clock.h"
#include "platform/clock/real_clock.h"

namespace relief {

class PacedClock final : public EmuClock {
 public:
  // A host this far behind has stalled (a suspended laptop, a debugger): it
  // picks up from where it is instead of racing through the backlog.
  static constexpr EmuTime kLongestCatchUp = 8 * kFrameTicks;

  // Emulated time `start` is the real clock's now; `stop_requested` is asked
  // whenever the clock waits for the real one.
  PacedClock(RealClock& real, EmuTime start, std::function<bool()> stop_requested);

  EmuTime now() const override { return now_; }
  void charge(EmuTime duration) override { now_ += duration; }
  void wait_until(EmuTime deadline) override {
    if (deadline > now_) now_ = deadline;
  }

  // Sleeps until the real clock reaches emulated `time` (a retrace start has
  // come); returns at once when it has already passed, and moves the anchor
  // when it passed more than kLongestCatchUp ago. Returns when `time` was due
  // on the real clock, in its nanoseconds. Throws HostStopped once the host
  // has asked for the run to end.
  std::int64_t pace(EmuTime time);

  // When emulated `time` is due on the real clock, in its nanoseconds.
  std::int64_t real_time_of(EmuTime time) const;

 private:
  RealClock& real_;
  std::function<bool()> stop_requested_;
  EmuTime now_;
  // Emulated time anchor_time_ is due at real time anchor_ns_.
  EmuTime anchor_time_;
  std::int64_t anchor_ns_;
};

}  // namespace relief
