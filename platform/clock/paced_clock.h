// The one clock model of every host: emulated time that only waiting and
// charged accesses move, exactly as headless, so every host shows the
// trace's frames. A real-time host then holds each retrace start back until
// its real clock reaches that moment.
//
// A clock that sleeps only in waits (a page) is paced there instead: each
// wait sleeps until the real clock reaches the wait's end, and the retrace
// starts it comes to are due by then. Retrace starts that charged work
// reaches between two waits (a slow machine's sweep) run ahead of the real
// clock; the host shows them when they are due. That clock's timeline starts
// at the first wait: start-up and the probe take no emulated time on an
// infinitely fast machine, however long the page takes for them.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock/emulated_clock.h"
#include "platform/clock/real_clock.h"

namespace relief {

class PacedClock final : public EmulatedClock {
 public:
  // A host this far behind has stalled (a suspended laptop, a debugger, a
  // hidden page): it picks up from where it is instead of racing through the
  // backlog.
  static constexpr EmulatedTime kLongestCatchUp = 8 * kFrameTicks;

  // Emulated time `start` is the real clock's now (for a clock that sleeps
  // only in waits, emulated now at the first wait or retrace start is);
  // `stop_requested` is asked whenever the clock waits for the real one.
  PacedClock(RealClock& real, EmulatedTime start, std::function<bool()> stop_requested);

  EmulatedTime now() const override { return now_; }
  void charge(EmulatedTime duration) override { now_ += duration; }
  // Sleeps too, until the real clock reaches `deadline`, when the clock
  // sleeps only in waits. Throws HostStopped then once the host has asked
  // for the run to end.
  void wait_until(EmulatedTime deadline) override;

  // A retrace start has come at emulated `time`: sleeps until the real clock
  // reaches it (a clock that sleeps only in waits has slept already, or must
  // not sleep here); returns at once when it has already passed, and moves
  // the anchor when it passed more than kLongestCatchUp ago. Returns when
  // `time` was due on the real clock, in its nanoseconds. Throws HostStopped
  // once the host has asked for the run to end.
  std::int64_t pace(EmulatedTime time);

  // When emulated `time` is due on the real clock, in its nanoseconds.
  std::int64_t real_time_of(EmulatedTime time) const;

 private:
  std::int64_t sleep_until_due(EmulatedTime time);
  void anchor_at_first_wait();

  RealClock& real_;
  std::function<bool()> stop_requested_;
  bool sleeps_only_in_waits_;
  bool anchored_;
  EmulatedTime now_;
  // Emulated time anchor_time_ is due at real time anchor_ns_.
  EmulatedTime anchor_time_;
  std::int64_t anchor_ns_;
};

}  // namespace relief
