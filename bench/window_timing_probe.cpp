// Times one whole run of a program that writes a timing log (relief-tool play
// --timing-log, or bare_sdl_loop): wall time, CPU seconds of the process and
// its threads, startup to the first presented frame, and how far each
// retrace start fell from the ideal 70.0863 Hz schedule.
//   window_timing_probe LOG PROGRAM [ARGUMENTS...]
// Prints "name value" lines for bench/window_timing.sh.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kIdealRetraces = 412;
// 359,200 dots at 25.175 MHz, about 14.268 ms.
constexpr double kFramePeriodSeconds = 800.0 * 449.0 / 25'175'000.0;
// Two lines of 800 dots, about 64 microseconds, taken off the ideal run time in main.
constexpr double kPowerOnSeconds = 2.0 * 800.0 / 25'175'000.0;

struct Log {
  // Stays -1 when the log has no "start" line, as with bare_sdl_loop, which writes only "present"
  // lines. main then leaves out the startup, run and retrace figures.
  std::int64_t start_ns = -1;
  std::int64_t end_ns = -1;
  // Actual minus ideal, so a late retrace is positive and an early one negative.
  std::vector<double> retrace_errors_ms;
  std::vector<std::pair<std::uint64_t, std::int64_t>> presents;
};

// Lines of an unknown kind are ignored, and a log that cannot be opened gives an empty Log, which
// main reports as 0 presents.
Log read_log(const char* path) {
  Log log;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "start") {
      fields >> log.start_ns;
    } else if (kind == "end") {
      fields >> log.end_ns;
    } else if (kind == "retrace") {
      std::uint64_t number = 0;
      std::int64_t ideal = 0;
      std::int64_t actual = 0;
      fields >> number >> ideal >> actual;
      log.retrace_errors_ms.push_back(static_cast<double>(actual - ideal) / 1e6);
    } else if (kind == "present") {
      std::uint64_t number = 0;
      std::int64_t when = 0;
      fields >> number >> when;
      log.presents.emplace_back(number, when);
    }
  }
  return log;
}

// Picks the nearest rank without interpolating. With 412 values and fraction 0.99, 411 x 0.99 +
// 0.5 is 407.39, so index 407 is returned; fraction 1.0 gives the last, largest value. Taking the
// vector by value lets it sort a copy. The empty case must return early, since size() - 1 would
// wrap round.
double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

// Counts from the steady clock's own epoch, as the timing log does, so the child's times can be
// subtracted from this process's.
std::int64_t nanoseconds(Clock::time_point when) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
}

double seconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_timing_probe LOG PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  // Read before the spawn, so that wall time and startup include creating the process.
  const Clock::time_point spawned_at = Clock::now();
  pid_t pid = 0;
  // argv ends with a null pointer, so its tail from argv[2] serves directly as the child's
  // argument list. The program is taken as a path, with no search of PATH.
  if (posix_spawn(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
    std::perror("window_timing_probe: posix_spawn");
    return 1;
  }
  int status = 0;
  rusage usage{};
  // Reaps the child and fetches its resource usage in one call. The log is read only after this,
  // when the child has finished writing.
  wait4(pid, &status, 0, &usage);
  const Clock::time_point ended_at = Clock::now();
  const Log log = read_log(argv[1]);

  const std::int64_t spawn_ns = nanoseconds(spawned_at);
  // -1 stands for a child that did not exit by itself, such as one ended by a signal.
  std::printf("exit_code %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  std::printf("wall_s %.4f\n", std::chrono::duration<double>(ended_at - spawned_at).count());
  std::printf("cpu_s %.3f\n", seconds(usage.ru_utime) + seconds(usage.ru_stime));
  std::printf("presents %zu\n", log.presents.size());
  if (!log.presents.empty()) {
    std::printf("first_present_s %.4f\n", static_cast<double>(log.presents.front().second - spawn_ns) / 1e9);
  }
  // A log may number a present 0, ahead of the first retrace; this finds the first one numbered 1
  // or more. bare_sdl_loop counts from 1, so for it both figures agree.
  const auto first_frame = std::find_if(log.presents.begin(), log.presents.end(),
                                        [](const auto& present) { return present.first >= 1; });
  if (first_frame != log.presents.end()) {
    std::printf("first_retrace_present_s %.4f\n", static_cast<double>(first_frame->second - spawn_ns) / 1e9);
  }
  if (log.start_ns >= 0) {
    // About 5.8784 s; a run of 5.9372 s would print as 1.000 percent.
    const double ideal = kIdealRetraces * kFramePeriodSeconds - kPowerOnSeconds;
    // The intro's run: from its emulated power-on to its endProgram.
    const double run = static_cast<double>(log.end_ns - log.start_ns) / 1e9;
    std::printf("startup_s %.4f\n", static_cast<double>(log.start_ns - spawn_ns) / 1e9);
    std::printf("retraces %zu\n", log.retrace_errors_ms.size());
    std::printf("run_s %.4f\n", run);
    std::printf("run_vs_ideal_percent %.3f\n", (run - ideal) / ideal * 100);
    std::printf("teardown_s %.4f\n", static_cast<double>(nanoseconds(ended_at) - log.end_ns) / 1e9);
    std::printf("retrace_error_median_ms %.3f\n", percentile(log.retrace_errors_ms, 0.5));
    std::printf("retrace_error_p99_ms %.3f\n", percentile(log.retrace_errors_ms, 0.99));
    std::printf("retrace_error_max_ms %.3f\n", percentile(log.retrace_errors_ms, 1.0));
  }
  return 0;
}
