// The host's own clock, on which a paced run sleeps: a steady reading and a
// sleep. Each host brings its own (std::chrono on a desktop,
// performance.now() and an asynchronous sleep in a browser).
#pragma once

#include <cstdint>

namespace relief {

// Where a paced run may sleep on a real clock: anywhere (a thread of its
// own), or only in the emulated machine's waits (a page, whose sleep can hand
// the thread back to the browser from the wait path alone).
enum class SleepsIn { AnyAccess, WaitsOnly };

class RealClock {
 public:
  virtual ~RealClock() = default;
  // Nanoseconds on a clock that never jumps; the origin is the host's.
  virtual std::int64_t now_ns() = 0;
  // Returns once now_ns() has reached `deadline_ns`, or earlier (the host may
  // wake it to stop the run); the caller looks again.
  virtual void sleep_until(std::int64_t deadline_ns) = 0;
  virtual SleepsIn sleeps_in() const { return SleepsIn::AnyAccess; }
};

}  // namespace relief
