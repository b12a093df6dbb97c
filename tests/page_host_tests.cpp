// The page host's pieces that need no browser. The paced clock: emulated
// time as headless, each wait sleeping until the real clock reaches it; late
// wakes catch up, stalls and pauses move the timeline instead of racing
// through the backlog, a stop ends the run. The trace's CRC without zlib.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/hosts/browser/crc32.h"
#include "platform/hosts/browser/paced_clock.h"

namespace relief {
namespace {

constexpr double kFrameMs = 1000.0 * kFrameTicks / kTicksPerSecond;
constexpr EmuTime kStart = 5'000;

// A real clock the test moves; each sleep lands `oversleep_ms` late and may
// run something of the test's (the page's handlers run during sleeps).
class FakeRealClock final : public RealClock {
 public:
  double now_ms() const override { return now; }
  void sleep_until(double deadline_ms) override {
    sleeps.push_back(deadline_ms);
    now = std::max(now, deadline_ms + oversleep_ms);
    if (during_sleep) during_sleep();
  }

  double now = 1000;
  double oversleep_ms = 0;
  std::vector<double> sleeps;
  std::function<void()> during_sleep;
};

class PacedClockTest : public ::testing::Test {
 protected:
  FakeRealClock real;
  RunControl control;
  PacedClock clock{real, control, kStart};
};

TEST_F(PacedClockTest, AWaitSleepsUntilItsMomentOnTheRealClock) {
  clock.wait_until(kStart + kFrameTicks);
  EXPECT_EQ(clock.now(), kStart + kFrameTicks);
  ASSERT_EQ(real.sleeps.size(), 1U);
  EXPECT_NEAR(real.sleeps[0], 1000 + kFrameMs, 1e-9);
  // A deadline already passed moves nothing and sleeps no more.
  clock.wait_until(kStart);
  EXPECT_EQ(clock.now(), kStart + kFrameTicks);
  EXPECT_EQ(real.sleeps.size(), 1U);
}

TEST_F(PacedClockTest, ChargedWorkMovesEmulatedTimeOnly) {
  clock.wait_until(kStart);
  clock.charge(kFrameTicks * 3);
  EXPECT_EQ(clock.now(), kStart + 3 * kFrameTicks);
  EXPECT_TRUE(real.sleeps.empty());
  EXPECT_NEAR(clock.real_time_of(clock.now()), 1000 + 3 * kFrameMs, 1e-9);
}

TEST_F(PacedClockTest, TheTimelineStartsAtTheFirstWait) {
  clock.charge(kFrameTicks / 2);  // the probe on a slow machine
  real.now += 30;                  // the page's start-up work
  clock.wait_until(kStart + kFrameTicks);
  ASSERT_EQ(real.sleeps.size(), 1U);
  EXPECT_NEAR(real.sleeps[0], 1030 + kFrameMs / 2, 1e-9);
}

TEST_F(PacedClockTest, ALateWakeCatchesUpOnTheSameTimeline) {
  clock.wait_until(kStart);
  real.now += 2 * kFrameMs;  // the page was busy for two frames
  clock.wait_until(kStart + kFrameTicks);
  clock.wait_until(kStart + 2 * kFrameTicks);
  EXPECT_TRUE(real.sleeps.empty()) << "both frames were due already";
  clock.wait_until(kStart + 3 * kFrameTicks);
  ASSERT_EQ(real.sleeps.size(), 1U);
  EXPECT_NEAR(real.sleeps[0], 1000 + 3 * kFrameMs, 1e-9);
}

TEST_F(PacedClockTest, AStallMovesTheTimelineInsteadOfRacing) {
  clock.wait_until(kStart);
  real.now += PacedClock::kStallMs + 100;
  const double stalled_at = real.now;
  clock.wait_until(kStart + kFrameTicks);
  EXPECT_TRUE(real.sleeps.empty());
  clock.wait_until(kStart + 2 * kFrameTicks);
  ASSERT_EQ(real.sleeps.size(), 1U);
  EXPECT_NEAR(real.sleeps[0], stalled_at + kFrameMs, 1e-9);
}

TEST_F(PacedClockTest, APausedRunResumesWhereItWas) {
  control.set_paused(true);
  int polls = 0;
  real.during_sleep = [&] {
    if (++polls == 30) control.set_paused(false);  // three seconds hidden
  };
  clock.wait_until(kStart + kFrameTicks);
  EXPECT_EQ(polls, 30);
  EXPECT_EQ(clock.now(), kStart + kFrameTicks);
  const double resumed_at = real.now;
  real.during_sleep = nullptr;
  clock.wait_until(kStart + 2 * kFrameTicks);
  EXPECT_NEAR(real.sleeps.back(), resumed_at + kFrameMs, 1e-9);
}

TEST_F(PacedClockTest, AStopEndsWaitsAndChargedWork) {
  real.during_sleep = [&] { control.request_stop(); };
  EXPECT_THROW(clock.wait_until(kStart + kFrameTicks), HostStopped);
  EXPECT_THROW(clock.charge(1), HostStopped);
  EXPECT_THROW(clock.wait_until(kStart), HostStopped);
  control.clear_stop();
  EXPECT_NO_THROW(clock.charge(1));
}

TEST(PageCrc32, AgreesWithZlib) {
  std::vector<std::uint8_t> bytes(64000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{768}, bytes.size()}) {
    const std::span<const std::uint8_t> part(bytes.data(), size);
    EXPECT_EQ(crc32_of(part), crc32(0L, part.data(), static_cast<uInt>(part.size()))) << size;
  }
}

}  // namespace
}  // namespace relief
