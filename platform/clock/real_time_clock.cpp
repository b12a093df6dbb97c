// The real-time clock: 1007 emulated ticks (thousandths of a dot) to every
// 40 ns of the steady clock.
#include "platform/clock/real_time_clock.h"

#include <time.h>

#include <algorithm>

namespace relief {

namespace {

// kTicksPerSecond / 1e9 = 25.175 = 1007 / 40.
constexpr std::int64_t kTicksPerStep = 1007;
constexpr std::int64_t kNanosecondsPerStep = 40;
static_assert(kTicksPerSecond * kNanosecondsPerStep == kTicksPerStep * 1'000'000'000);

// Split so that neither product overflows for centuries of run time.
EmuTime ticks_in(std::chrono::nanoseconds elapsed) {
  const std::int64_t ns = elapsed.count();
  return ns / kNanosecondsPerStep * kTicksPerStep + ns % kNanosecondsPerStep * kTicksPerStep / kNanosecondsPerStep;
}

// Rounded up (towards later), so that now() has reached `ticks` at the moment
// returned.
std::chrono::nanoseconds nanoseconds_until(EmuTime ticks) {
  const std::int64_t remainder = ticks % kTicksPerStep * kNanosecondsPerStep;
  return std::chrono::nanoseconds(ticks / kTicksPerStep * kNanosecondsPerStep + remainder / kTicksPerStep +
                                  (remainder % kTicksPerStep > 0 ? 1 : 0));
}

// CLOCK_MONOTONIC_COARSE runs on the same timeline as CLOCK_MONOTONIC, which
// is the steady clock's, but moves only once per kernel tick.
RealTimeClock::Clock::time_point coarse_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return RealTimeClock::Clock::time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

// One tick of the coarse clock, and a millisecond to spare.
RealTimeClock::Clock::duration coarse_resolution() {
  timespec resolution{};
  clock_getres(CLOCK_MONOTONIC_COARSE, &resolution);
  return std::chrono::seconds(resolution.tv_sec) + std::chrono::nanoseconds(resolution.tv_nsec) +
         std::chrono::milliseconds(1);
}

}  // namespace

RealTimeClock::RealTimeClock(EmuTime start)
    : start_(start), origin_(Clock::now()), coarse_lag_(coarse_resolution()), waited_until_(start) {}

EmuTime RealTimeClock::now() const { return start_ + ticks_in(Clock::now() - origin_); }

bool RealTimeClock::has_reached(EmuTime time) const {
  if (time <= waited_until_) return true;
  // When even the coarse reading plus its lag falls short, the precise one does.
  if (coarse_now() + coarse_lag_ < real_time_of(time)) return false;
  return now() >= time;
}

void RealTimeClock::charge(EmuTime) {
  if (stop_requested_.load(std::memory_order_relaxed)) throw HostStopped{};
}

void RealTimeClock::wait_until(EmuTime deadline) {
  std::unique_lock lock(stop_mutex_);
  stop_signal_.wait_until(lock, real_time_of(deadline), [this] { return stop_requested_.load(); });
  if (stop_requested_.load()) throw HostStopped{};
  waited_until_ = std::max(waited_until_, deadline);
}

void RealTimeClock::request_stop() {
  {
    const std::lock_guard lock(stop_mutex_);
    stop_requested_.store(true);
  }
  stop_signal_.notify_all();
}

RealTimeClock::Clock::time_point RealTimeClock::real_time_of(EmuTime time) const {
  return origin_ + nanoseconds_until(time - start_);
}

}  // namespace relief
