// The real-time clock: its mapping of the steady clock, its waits, and the
// host's stop that ends a run from outside.
#include "platform/clock/real_time_clock.h"

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

#include <thread>

#include "platform/dos/error_report.h"
#include "platform/emulated_pc.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pc.h"

namespace relief {
namespace {

using std::chrono::nanoseconds;

constexpr EmuTime kStart = VgaAdapter::kPowerOnTime;
constexpr EmuTime kMillisecond = kTicksPerSecond / 1000;

TEST(RealTimeClock, StartsAtItsStartAndRunsWithTheSteadyClock) {
  const auto before = RealTimeClock::Clock::now();
  RealTimeClock clock(kStart);
  const auto after = RealTimeClock::Clock::now();
  EXPECT_GE(clock.real_time_of(kStart), before);
  EXPECT_LE(clock.real_time_of(kStart), after);
  const EmuTime first = clock.now();
  EXPECT_GE(first, kStart);
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_GE(clock.now() - first, 2 * kMillisecond);
}

// 1007 ticks are 40 ns; a deadline's real time is rounded up, never down, so
// that now() has reached it when the moment comes.
TEST(RealTimeClock, RealTimesOfDeadlinesAreRoundedUpToTheNanosecond) {
  RealTimeClock clock(kStart);
  const auto origin = clock.real_time_of(kStart);
  const EmuTime ten_days = 10LL * 24 * 60 * 60 * kTicksPerSecond;
  for (const EmuTime ticks : {EmuTime{1}, EmuTime{25}, EmuTime{26}, EmuTime{1006}, EmuTime{1007}, EmuTime{1008},
                              kFrameTicks, 412 * kFrameTicks, ten_days}) {
    const std::int64_t ns = nanoseconds(clock.real_time_of(kStart + ticks) - origin).count();
    // ns is the least whole number of nanoseconds holding `ticks`: ns * 25.175 >= ticks > (ns - 1) * 25.175.
    EXPECT_GE(static_cast<std::int64_t>(ns) * 1007, static_cast<std::int64_t>(ticks) * 40) << ticks;
    EXPECT_LT(static_cast<std::int64_t>(ns - 1) * 1007, static_cast<std::int64_t>(ticks) * 40) << ticks;
  }
  EXPECT_EQ(nanoseconds(clock.real_time_of(kStart + kTicksPerSecond) - origin).count(), 1'000'000'000);
}

TEST(RealTimeClock, AWaitReturnsOnceItsDeadlineIsReached) {
  RealTimeClock clock(kStart);
  const EmuTime deadline = clock.now() + 3 * kMillisecond;
  clock.wait_until(deadline);
  EXPECT_GE(RealTimeClock::Clock::now(), clock.real_time_of(deadline));
  EXPECT_GE(clock.now(), deadline);
  // A deadline in the past returns at once.
  clock.wait_until(kStart);
}

TEST(RealTimeClock, ChargingCostsNothing) {
  RealTimeClock clock(kStart);
  const EmuTime before = clock.now();
  clock.charge(3600 * kTicksPerSecond);
  EXPECT_LT(clock.now() - before, 60 * kTicksPerSecond);
}

TEST(RealTimeClock, AStopEndsAWaitInProgress) {
  RealTimeClock clock(kStart);
  std::thread stopper([&clock] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    clock.request_stop();
  });
  // An hour's wait: only the stop can end it.
  EXPECT_THROW(clock.wait_until(clock.now() + 3600 * kTicksPerSecond), HostStopped);
  stopper.join();
}

TEST(RealTimeClock, AfterAStopEveryWaitAndChargeThrows) {
  RealTimeClock clock(kStart);
  clock.request_stop();
  EXPECT_THROW(clock.wait_until(kStart), HostStopped);
  EXPECT_THROW(clock.wait_until(clock.now() + kMillisecond), HostStopped);
  EXPECT_THROW(clock.charge(0), HostStopped);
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

// Asks the clock to stop at the third retrace start, on the program's own thread.
class StopAtThirdRetrace final : public FrameSink {
 public:
  explicit StopAtThirdRetrace(RealTimeClock& clock) : clock_(clock) {}
  void on_retrace_start(const FrameView& frame) override {
    last = frame.retrace_number;
    if (frame.retrace_number == 3) clock_.request_stop();
  }
  std::uint64_t last = 0;

 private:
  RealTimeClock& clock_;
};

constexpr CodeAddress kHere{0x2000, 0x0010};

TEST(HostStop, EndsAWaitingProgramWithExitZeroAndItsFilesClosed) {
  test::TempDir folder;
  const FileDescriptor directory(open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  PcConfig config;
  config.directory_fd = directory.get();
  config.creates_missing_files = true;
  test::RecordingConsole console;
  RealTimeClock clock(kStart);
  EmulatedPc pc(clock, config, console);
  StopAtThirdRetrace stopper(clock);
  pc.adapter().set_frame_sink(&stopper);
  const int descriptors_before = test::open_descriptors();
  int descriptors_during = 0;
  const int exit_code = pc.run([&](RunTimeServices& run_time, PortIo& ports) {
    run_time.setScreenMode(kHere, kGraphicsMode);
    run_time.openBinaryFile(kHere, "data.bin", 1);
    descriptors_during = test::open_descriptors();
    wait_for_retraces(ports);
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(stopper.last, 3u);
  EXPECT_EQ(descriptors_during, descriptors_before + 1);
  EXPECT_EQ(test::open_descriptors(), descriptors_before);
  EXPECT_EQ(console.output, "");
}

// A console whose key wait ends because the host stopped the run.
class StoppingConsole final : public Console {
 public:
  explicit StoppingConsole(RealTimeClock& clock) : clock_(clock) {}
  void write_text(std::string_view text) override { output += text; }
  bool is_interactive() override { return true; }
  void wait_for_key() override { clock_.request_stop(); }
  std::string output;

 private:
  RealTimeClock& clock_;
};

TEST(HostStop, DuringTheErrorReportsKeyWaitTheReportStillEndsWith255) {
  test::TempDir folder;
  const FileDescriptor directory(open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  PcConfig config;
  config.directory_fd = directory.get();
  RealTimeClock clock(kStart);
  StoppingConsole console(clock);
  EmulatedPc pc(clock, config, console);
  const int exit_code = pc.run([](RunTimeServices& run_time, PortIo&) {
    run_time.setScreenMode(kHere, kGraphicsMode);
    run_time.loadMemoryImage(kHere, "missing.bin", 0, true);
  });
  EXPECT_EQ(exit_code, kErrorExitCode);
  EXPECT_EQ(console.output, format_error_report(53, kHere) + "\r\n" + std::string(kKeyPrompt) + "\r\n");
}

}  // namespace
}  // namespace relief
