// An opt-in record of a window run's timing, for measuring it: when each
// retrace started against when it should have, and when each picture was
// presented. Filled from both threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace relief {

class TimingLog {
 public:
  using Clock = std::chrono::steady_clock;

  // A run's emulated power-on happened at `origin`.
  void run_started(Clock::time_point origin);
  // The program ended (endProgram, its error report, or a stop).
  void run_ended(Clock::time_point when);
  // Retrace `retrace_number` was due at `ideal` and reached the host at
  // `actual`, showing the frame with those CRCs (as the trace prints them).
  void retrace_started(std::uint64_t retrace_number, Clock::time_point ideal, Clock::time_point actual,
                       std::uint32_t screen_crc, std::uint32_t dac_crc);
  // A picture from retrace `retrace_number` (0: before the first) reached the screen.
  void presented(std::uint64_t retrace_number, Clock::time_point when);

  // One line per event in the order they happened, times in nanoseconds of
  // the steady clock (CLOCK_MONOTONIC):
  //   start <origin>
  //   end <when>
  //   retrace <n> <ideal> <actual> <screen crc> <dac crc>
  //   present <n> <when>
  std::string text() const;

 private:
  enum class Kind { Start, End, Retrace, Present };
  struct Event {
    Kind kind;
    std::uint64_t number;
    Clock::time_point first;
    Clock::time_point second;
    std::uint32_t screen_crc = 0;
    std::uint32_t dac_crc = 0;
  };

  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace relief
