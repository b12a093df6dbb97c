// Pacing emulated time to a real clock: 1007 emulated ticks (thousandths of
// a dot) to every 40 ns.
#include "platform/clock/paced_clock.h"

#include <utility>

namespace relief {

namespace {

// kTicksPerSecond / 1e9 = 25.175 = 1007 / 40.
constexpr std::int64_t kTicksPerStep = 1007;
constexpr std::int64_t kNanosecondsPerStep = 40;
static_assert(kTicksPerSecond * kNanosecondsPerStep == kTicksPerStep * 1'000'000'000);

// Rounded up (towards later), so that the emulated moment has come by the
// real moment returned. Split so that no product overflows within years.
std::int64_t nanoseconds_for(EmulatedTime ticks) {
  const std::int64_t remainder = ticks % kTicksPerStep * kNanosecondsPerStep;
  return ticks / kTicksPerStep * kNanosecondsPerStep + remainder / kTicksPerStep +
         (remainder % kTicksPerStep > 0 ? 1 : 0);
}

}  // namespace

PacedClock::PacedClock(RealClock& real, EmulatedTime start, std::function<bool()> stop_requested)
    : real_(real),
      stop_requested_(std::move(stop_requested)),
      sleeps_only_in_waits_(real.sleeps_in() == SleepsIn::WaitsOnly),
      anchored_(!sleeps_only_in_waits_),
      now_(start),
      anchor_time_(start),
      anchor_ns_(real.now_ns()) {}

std::int64_t PacedClock::real_time_of(EmulatedTime time) const {
  return anchor_ns_ + nanoseconds_for(time - anchor_time_);
}

void PacedClock::anchor_at_first_wait() {
  if (anchored_) return;
  anchored_ = true;
  anchor_time_ = now_;
  anchor_ns_ = real_.now_ns();
}

void PacedClock::wait_until(EmulatedTime deadline) {
  if (!sleeps_only_in_waits_) {
    if (deadline > now_) now_ = deadline;
    return;
  }
  anchor_at_first_wait();
  if (deadline > now_) now_ = deadline;
  sleep_until_due(now_);
}

std::int64_t PacedClock::pace(EmulatedTime time) {
  if (!sleeps_only_in_waits_) return sleep_until_due(time);
  if (stop_requested_()) throw HostStopped{};
  anchor_at_first_wait();
  return real_time_of(time);
}

std::int64_t PacedClock::sleep_until_due(EmulatedTime time) {
  const std::int64_t due = real_time_of(time);
  for (;;) {
    if (stop_requested_()) throw HostStopped{};
    const std::int64_t real_now = real_.now_ns();
    if (real_now >= due) {
      if (real_now - due > nanoseconds_for(kLongestCatchUp)) {
        anchor_time_ = time;
        anchor_ns_ = real_now;
      }
      return due;
    }
    real_.sleep_until(due);
  }
}

}  // namespace relief
