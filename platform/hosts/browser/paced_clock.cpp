// Pacing emulated time to the real clock, with stalls and pauses.
#include "platform/hosts/browser/paced_clock.h"

namespace relief {

namespace {

// Moves emulated time forward on charges and waits, and holds each wait until the real clock
// catches up. An anchor, one emulated moment paired with one real one, turns emulated times into
// real due times; the first wait sets it and a long stall moves it.
constexpr double kTicksPerMs = static_cast<double>(kTicksPerSecond) / 1000.0;

}  // namespace

PacedClock::PacedClock(RealClock& real, const RunControl& control, EmuTime start)
    : real_(real), control_(control), now_(start), anchor_time_(start) {}

void PacedClock::throw_if_stopped() const {
  if (control_.stop_requested()) throw HostStopped{};
}

void PacedClock::charge(EmuTime duration) {
  throw_if_stopped();
  now_ += duration;
}

void PacedClock::wait_until(EmuTime deadline) {
  throw_if_stopped();
  // Anchored before now_ moves, so the first wait too lasts its full length in real time.
  if (!anchored_) anchor(now_, real_.now_ms());
  if (deadline > now_) now_ = deadline;
  pace_to(now_);
}

double PacedClock::real_time_of(EmuTime time) const {
  if (!anchored_) return real_.now_ms() + static_cast<double>(time - now_) / kTicksPerMs;
  return anchor_real_ms_ + static_cast<double>(time - anchor_time_) / kTicksPerMs;
}

void PacedClock::anchor(EmuTime time, double real_ms) {
  anchored_ = true;
  anchor_time_ = time;
  anchor_real_ms_ = real_ms;
}

void PacedClock::pace_to(EmuTime time) {
  for (;;) {
    if (control_.paused()) {
      real_.sleep_until(real_.now_ms() + kPausePollMs);
      throw_if_stopped();
      continue;
    }
    const double due = real_time_of(time);
    const double real = real_.now_ms();
    if (real >= due) {
      // After a wait due at 1000 ms that ends, beyond kStallMs, at 5000, one 10 ms later is due at
      // 5010, not 1010.
      if (real - due > kStallMs) anchor(time, real);
      return;
    }
    real_.sleep_until(due);
    throw_if_stopped();
  }
}

}  // namespace relief
