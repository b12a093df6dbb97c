// The paced clock: emulated time that only waiting and charges move, each
// retrace start held back until the real clock reaches it; the late host
// that catches up, the stalled one that moves its anchor; the host's stop.
#include "platform/clock/paced_clock.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/clock/steady_real_clock.h"
#include "platform/dos/error_report.h"
#include "platform/hosts/host.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pc.h"

namespace relief {
namespace {

constexpr EmulatedTime kStart = kPowerOnTime;
// Emulated ticks on the real clock, rounded up, in nanoseconds.
constexpr std::int64_t ns_for(EmulatedTime ticks) { return (ticks * 40 + 1006) / 1007; }
constexpr std::int64_t kFrameNs = ns_for(kFrameTicks);

// A real clock that moves only when the test or a sleep moves it; a sleep
// may run something of the test's (a page's handlers run during sleeps).
class ManualClock final : public RealClock {
 public:
  explicit ManualClock(SleepsIn where = SleepsIn::AnyAccess) : where_(where) {}
  std::int64_t now_ns() override { return now; }
  void sleep_until(std::int64_t deadline_ns) override {
    sleeps.push_back(deadline_ns);
    if (deadline_ns > now) now = deadline_ns;
    if (during_sleep) during_sleep();
  }
  SleepsIn sleeps_in() const override { return where_; }
  std::int64_t now = 1'000'000;
  std::vector<std::int64_t> sleeps;
  std::function<void()> during_sleep;

 private:
  SleepsIn where_;
};

TEST(PacedClock, OnlyWaitingAndChargesMoveEmulatedTime) {
  ManualClock real;
  PacedClock clock(real, kStart, [] { return false; });
  real.now += 3'000'000'000;
  EXPECT_EQ(clock.now(), kStart) << "real time passing moves nothing";
  clock.charge(25);
  clock.wait_until(kStart + 10);
  EXPECT_EQ(clock.now(), kStart + 25);
  clock.wait_until(kStart + kFrameTicks);
  EXPECT_EQ(clock.now(), kStart + kFrameTicks);
  EXPECT_TRUE(real.sleeps.empty()) << "waits sleep only through pace()";
}

TEST(PacedClock, EachRetraceWaitsForItsMomentOnTheRealClock) {
  ManualClock real;
  const std::int64_t origin = real.now;
  PacedClock clock(real, kStart, [] { return false; });
  for (int n = 1; n <= 3; ++n) {
    const std::int64_t due = clock.pace(kStart + n * kFrameTicks);
    EXPECT_EQ(due, origin + ns_for(n * kFrameTicks)) << n;
    EXPECT_EQ(real.now, due) << n;
  }
  EXPECT_EQ(real.sleeps.size(), 3u);
}

// 1007 ticks are 40 ns; a moment's real time is rounded up, never down.
TEST(PacedClock, RealTimesAreRoundedUpToTheNanosecond) {
  ManualClock real;
  const std::int64_t origin = real.now;
  PacedClock clock(real, kStart, [] { return false; });
  const EmulatedTime ten_days = 10LL * 24 * 60 * 60 * kTicksPerSecond;
  for (const EmulatedTime ticks : {EmulatedTime{1}, EmulatedTime{25}, EmulatedTime{26}, EmulatedTime{1006},
                                   EmulatedTime{1007}, EmulatedTime{1008}, kFrameTicks, 412 * kFrameTicks, ten_days}) {
    const std::int64_t ns = clock.real_time_of(kStart + ticks) - origin;
    EXPECT_GE(ns * 1007, ticks * 40) << ticks;
    EXPECT_LT((ns - 1) * 1007, ticks * 40) << ticks;
  }
  EXPECT_EQ(clock.real_time_of(kStart + kTicksPerSecond) - origin, 1'000'000'000);
}

TEST(PacedClock, ALateHostShowsEveryRetraceLateAndCatchesUp) {
  ManualClock real;
  const std::int64_t origin = real.now;
  PacedClock clock(real, kStart, [] { return false; });
  // Held off the processor for three frames and a half: less than a stall.
  real.now = origin + ns_for(3 * kFrameTicks + kFrameTicks / 2);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(clock.pace(kStart + n * kFrameTicks), clock.real_time_of(kStart + n * kFrameTicks)) << n;
  }
  EXPECT_TRUE(real.sleeps.empty()) << "the late frames come at once";
  clock.pace(kStart + 4 * kFrameTicks);
  EXPECT_EQ(real.now, origin + ns_for(4 * kFrameTicks)) << "caught up: back on the first schedule";
}

TEST(PacedClock, AStallLongerThanTheCatchUpMovesTheAnchor) {
  ManualClock real;
  const std::int64_t origin = real.now;
  PacedClock clock(real, kStart, [] { return false; });
  const std::int64_t stall = 2'000'000'000;  // a suspended laptop
  real.now = origin + stall;
  EXPECT_EQ(clock.pace(kStart + kFrameTicks), origin + kFrameNs) << "due when it was due";
  const std::int64_t woke = real.now;
  clock.pace(kStart + 2 * kFrameTicks);
  EXPECT_EQ(real.now, woke + kFrameNs) << "one frame after the late one, not at once";
}

TEST(PacedClock, AStopEndsPacingAlsoInTheMiddleOfASleep) {
  ManualClock real;
  bool stop = false;
  PacedClock clock(real, kStart, [&stop] { return stop; });
  clock.pace(kStart + kFrameTicks);
  stop = true;
  EXPECT_THROW(clock.pace(kStart + 2 * kFrameTicks), HostStopped);
  EXPECT_THROW(clock.pace(kStart), HostStopped) << "also when nothing is left to wait for";
}

// A clock that sleeps only in waits (a page's) is paced there.
TEST(PacedClockInWaits, TheTimelineStartsAtTheFirstWaitNotAtPowerOn) {
  ManualClock real(SleepsIn::WaitsOnly);
  PacedClock clock(real, kStart, [] { return false; });
  real.now += 30'000'000;         // the page's start-up work
  clock.charge(kFrameTicks / 2);  // the probe on a slow machine
  const std::int64_t first_wait = real.now;
  clock.wait_until(kStart + kFrameTicks);
  ASSERT_EQ(real.sleeps.size(), 1u);
  EXPECT_EQ(real.sleeps[0], first_wait + ns_for(kFrameTicks - kFrameTicks / 2));
  EXPECT_EQ(clock.pace(kStart + kFrameTicks), real.now) << "the retrace start the wait came to is due now";
  EXPECT_EQ(real.sleeps.size(), 1u) << "and needs no sleep of its own";
}

TEST(PacedClockInWaits, ChargedWorkRunsAheadAndItsRetraceStartsAreShownWhenDue) {
  ManualClock real(SleepsIn::WaitsOnly);
  PacedClock clock(real, kStart, [] { return false; });
  clock.wait_until(kStart);
  const std::int64_t origin = real.now;
  clock.charge(3 * kFrameTicks);  // a slow machine's sweep frame
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(clock.pace(kStart + n * kFrameTicks), origin + ns_for(n * kFrameTicks)) << n;
  }
  EXPECT_TRUE(real.sleeps.empty()) << "no sleep outside a wait";
  EXPECT_EQ(real.now, origin);
  clock.wait_until(kStart + 3 * kFrameTicks + kRetraceTicks);
  EXPECT_EQ(real.now, origin + ns_for(3 * kFrameTicks + kRetraceTicks)) << "the next wait catches the real clock up";
}

TEST(PacedClockInWaits, ASleepHeldByAHiddenPageGoesOnWhereItWas) {
  ManualClock real(SleepsIn::WaitsOnly);
  PacedClock clock(real, kStart, [] { return false; });
  clock.wait_until(kStart);
  real.during_sleep = [&real] { real.now += 3'000'000'000; };  // hidden for three seconds
  clock.wait_until(kStart + kFrameTicks);
  const std::int64_t shown = real.now;
  real.during_sleep = nullptr;
  EXPECT_EQ(clock.pace(kStart + kFrameTicks), shown) << "the frame it slept for comes as the page is shown";
  clock.wait_until(kStart + 2 * kFrameTicks);
  EXPECT_EQ(real.now, shown + kFrameNs) << "and the next one frame later, not at once";
}

TEST(PacedClockInWaits, AStopEndsAWait) {
  ManualClock real(SleepsIn::WaitsOnly);
  bool stop = false;
  PacedClock clock(real, kStart, [&stop] { return stop; });
  real.during_sleep = [&stop] { stop = true; };
  EXPECT_THROW(clock.wait_until(kStart + kFrameTicks), HostStopped);
  EXPECT_THROW(clock.pace(kStart + kFrameTicks), HostStopped);
}

TEST(SteadyRealClock, SleepsUntilItsDeadlineOrAStop) {
  SteadyRealClock real;
  const std::int64_t before = real.now_ns();
  real.sleep_until(before + 3'000'000);
  EXPECT_GE(real.now_ns(), before + 3'000'000);
  std::thread stopper([&real] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    real.request_stop();
  });
  // An hour's sleep: only the stop can end it.
  real.sleep_until(real.now_ns() + 3'600'000'000'000);
  EXPECT_TRUE(real.stop_requested());
  stopper.join();
}

// Waits for the vertical retrace as the intro does, forever.
[[noreturn]] void wait_for_retraces(PortIo& ports) {
  for (;;) {
    while ((ports.inPort(0x3DA) & 0x08) != 0) {
    }
    while ((ports.inPort(0x3DA) & 0x08) == 0) {
    }
  }
}

constexpr CodeAddress kHere{0x2000, 0x0010};

// A paced host on the steady clock that records what reaches it; it stops
// the run at the third retrace, or in the key wait.
class RecordingHost final : public Host {
 public:
  RealClock* real_clock() override { return &real; }
  bool stop_requested() override { return real.stop_requested(); }
  Console& console() override { return keyboard; }
  void show_retrace(const FrameView& frame, std::int64_t due_ns) override {
    EXPECT_GE(real.now_ns(), due_ns);
    last = frame.retrace_number;
    if (frame.retrace_number == 3) real.request_stop();
  }
  void show_drawn(const FrameView&) override { ++drawn; }

  // Its key wait is where the host stops the run.
  class StoppingKeyboard final : public Console {
   public:
    explicit StoppingKeyboard(RecordingHost& host) : host_(host) {}
    void write_text(std::string_view text) override { host_.output += text; }
    bool is_interactive() override { return true; }
    void wait_for_key() override { host_.real.request_stop(); }

   private:
    RecordingHost& host_;
  };

  SteadyRealClock real;
  StoppingKeyboard keyboard{*this};
  std::string output;
  std::uint64_t last = 0;
  int drawn = 0;
};

TEST(HostStop, EndsAWaitingProgramWithExitZeroAndItsFilesClosed) {
  test::TempDir folder;
  const FileDescriptor directory(open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  PcConfig config;
  config.directory_fd = directory.get();
  config.creates_missing_files = true;
  RecordingHost host;
  const int descriptors_before = test::open_descriptors();
  int descriptors_during = 0;
  const int exit_code = run_on_host(host, config, [&](RunTimeServices& run_time, PortIo& ports) {
    run_time.setScreenMode(kHere, kGraphicsMode);
    run_time.openBinaryFile(kHere, "data.bin", 1);
    descriptors_during = test::open_descriptors();
    wait_for_retraces(ports);
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(host.last, 3u);
  EXPECT_EQ(descriptors_during, descriptors_before + 1);
  EXPECT_EQ(test::open_descriptors(), descriptors_before);
  EXPECT_EQ(host.output, "");
}

TEST(HostStop, DuringTheErrorReportsKeyWaitTheReportStillEndsWith255) {
  test::TempDir folder;
  const FileDescriptor directory(open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  PcConfig config;
  config.directory_fd = directory.get();
  RecordingHost host;
  const int exit_code = run_on_host(host, config, [](RunTimeServices& run_time, PortIo&) {
    run_time.setScreenMode(kHere, kGraphicsMode);
    run_time.loadMemoryImage(kHere, "missing.bin", 0, true);
  });
  EXPECT_EQ(exit_code, kErrorExitCode);
  EXPECT_EQ(host.output, format_error_report(53, kHere) + "\r\n" + std::string(kKeyPrompt) + "\r\n");
  EXPECT_EQ(host.drawn, 4) << "the screen shows each piece of the report as it comes";
}

// A page's host: retrace starts that charged port accesses come to arrive
// ahead of its real clock (the page shows them when due); a wait catches up.
class PageLikeHost final : public Host {
 public:
  RealClock* real_clock() override { return &real; }
  bool stop_requested() override { return last == 4; }
  void show_retrace(const FrameView& frame, std::int64_t due_ns) override {
    last = frame.retrace_number;
    ahead.push_back(due_ns > real.now);
  }
  void show_drawn(const FrameView&) override {}

  ManualClock real{SleepsIn::WaitsOnly};
  std::uint64_t last = 0;
  std::vector<bool> ahead;
};

TEST(HostPacedInWaits, ChargedRetraceStartsComeAheadAndAWaitCatchesUp) {
  PcConfig config;
  config.costs.port_access = kFrameTicks / 4;
  PageLikeHost host;
  const int exit_code = run_on_host(host, config, [](RunTimeServices&, PortIo& ports) {
    for (int i = 0; i < 10; ++i) ports.outPort(0x3C8, 0);  // two frames and a half of charged work
    wait_for_retraces(ports);
  });
  EXPECT_EQ(exit_code, 0);
  // The polling reads are charged too: the third comes in one, before the wait.
  EXPECT_EQ(host.ahead, (std::vector<bool>{false, true, true, false}))
      << "the first anchors the timeline, charged work came to the next two, a wait to the fourth";
}

}  // namespace
}  // namespace relief
