// The real-time clock: 1007 emulated ticks (thousandths of a dot) to every
// 40 ns of the steady clock.
#include "platform/clock/real_time_clock.h"

namespace relief {

namespace {

// kTicksPerSecond / 1e9 = 25.175 = 1007 / 40.
constexpr std::int64_t kTicksPerStep = 1007;
constexpr std::int64_t kNanosecondsPerStep = 40;
static_assert(kTicksPerSecond * kNanosecondsPerStep == kTicksPerStep * 1'000'000'000);

// Split so that neither product overflows within years of run time.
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

}  // namespace

RealTimeClock::RealTimeClock(EmuTime start) : start_(start), origin_(Clock::now()) {}

EmuTime RealTimeClock::now() const { return start_ + ticks_in(Clock::now() - origin_); }

void RealTimeClock::charge(EmuTime) {
  if (stop_requested_.load(std::memory_order_relaxed)) throw HostStopped{};
}

void RealTimeClock::wait_until(EmuTime deadline) {
  std::unique_lock lock(stop_mutex_);
  stop_signal_.wait_until(lock, real_time_of(deadline), [this] { return stop_requested_.load(); });
  if (stop_requested_.load()) throw HostStopped{};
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
