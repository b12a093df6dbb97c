// Emulated time: the one clock from which the adapter's retrace and the
// run-time's timer are derived. Hosts choose how it relates to real time.
#pragma once

#include <cstdint>

namespace relief {

// Counted in thousandths of a cycle of the VGA's 25.175 MHz dot clock, so
// that a frame (800 x 449 dots) is a whole number of ticks.
using EmulatedTime = std::int64_t;

inline constexpr EmulatedTime kTicksPerDot = 1000;
inline constexpr std::int64_t kDotClockHz = 25'175'000;
inline constexpr EmulatedTime kTicksPerSecond = kDotClockHz * kTicksPerDot;
inline constexpr EmulatedTime kDotsPerLine = 800;
inline constexpr EmulatedTime kLinesPerFrame = 449;
inline constexpr EmulatedTime kFrameTicks = kDotsPerLine * kLinesPerFrame * kTicksPerDot;
// Mode 13's vertical retrace lasts two lines.
inline constexpr EmulatedTime kRetraceTicks = 2 * kDotsPerLine * kTicksPerDot;
// A machine's time starts just after retrace 0 has ended.
inline constexpr EmulatedTime kPowerOnTime = kRetraceTicks;

// Thrown by a host's clock, out of a wait or an access charged to it, when the
// host ends the run (its window was closed, it was told to terminate). The
// run-time then ends the program at once, with its files closed.
struct HostStopped {};

class EmulatedClock {
 public:
  virtual ~EmulatedClock() = default;
  virtual EmulatedTime now() const = 0;
  // The emulated machine spent `duration` on some work. May throw HostStopped.
  virtual void charge(EmulatedTime duration) = 0;
  // Returns once now() has reached `deadline`. May throw HostStopped.
  virtual void wait_until(EmulatedTime deadline) = 0;
};

// Time that passes only when charged or waited for: runs are reproducible
// and waiting costs nothing.
class VirtualClock final : public EmulatedClock {
 public:
  explicit VirtualClock(EmulatedTime start = 0) : now_(start) {}
  EmulatedTime now() const override { return now_; }
  void charge(EmulatedTime duration) override { now_ += duration; }
  void wait_until(EmulatedTime deadline) override {
    if (deadline > now_) now_ = deadline;
  }

 private:
  EmulatedTime now_;
};

}  // namespace relief
