// Emulated time paced to a real clock: time moves only by waiting and by
// charged accesses, exactly as headless, and every wait then sleeps until the
// real clock reaches the emulated moment it waited for. A wait that wakes
// late returns at once, so the next frames catch up; none is skipped.
#pragma once

#include "platform/clock/emu_clock.h"
#include "platform/hosts/browser/run_control.h"

namespace relief {

// A real clock in milliseconds (the page's performance.now()), and a way to
// sleep on it.
class RealClock {
 public:
  virtual ~RealClock() = default;
  virtual double now_ms() const = 0;
  // Returns at `deadline_ms` or a little later.
  virtual void sleep_until(double deadline_ms) = 0;
};

class PacedClock final : public EmuClock {
 public:
  // A wait this late has met a stall (a hidden page, a debugger, a suspended
  // machine): the timeline starts again from it instead of racing through
  // the backlog.
  static constexpr double kStallMs = 4 * 1000.0 * kFrameTicks / kTicksPerSecond;
  // How often a paused run looks whether it may go on.
  static constexpr double kPausePollMs = 100;

  // Emulated time starts at `start`. The real clock is tied to it at the
  // first wait: what comes before (start-up, the probe) takes no emulated
  // time on an infinitely fast machine, however long the page takes for it.
  PacedClock(RealClock& real, const RunControl& control, EmuTime start);

  EmuTime now() const override { return now_; }
  // Throws HostStopped once a stop has been requested.
  void charge(EmuTime duration) override;
  // Throws HostStopped once a stop has been requested, also while paused.
  void wait_until(EmuTime deadline) override;

  // The real moment, in the real clock's milliseconds, at which emulated
  // time `time` is due; before the first wait, as if it came now.
  double real_time_of(EmuTime time) const;

 private:
  void throw_if_stopped() const;
  void pace_to(EmuTime time);
  void anchor(EmuTime time, double real_ms);

  RealClock& real_;
  const RunControl& control_;
  EmuTime now_;
  bool anchored_ = false;
  EmuTime anchor_time_;
  double anchor_real_ms_ = 0;
};

}  // namespace relief
