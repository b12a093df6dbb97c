// What a real-time host tells whoever measures its runs (the tool's timing
// log): called from the program's thread and the host's. Every part does
// nothing by default.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/vga/vga_adapter.h"

namespace relief {

class RunObserver {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~RunObserver() = default;
  // A run's emulated power-on happened at `origin`.
  virtual void run_started(Clock::time_point /*origin*/) {}
  // The program ended (endProgram, its error report, or a stop).
  virtual void run_ended(Clock::time_point /*when*/) {}
  // Retrace start `frame` was due at `due` and reached the host at `reached`.
  virtual void retrace_started(const FrameView& /*frame*/, Clock::time_point /*due*/, Clock::time_point /*reached*/) {}
  // A picture from retrace `retrace_number` (0: before the first) is on the
  // screen from `when` on: presented, or found already there.
  virtual void presented(std::uint64_t /*retrace_number*/, Clock::time_point /*when*/) {}
};

// A moment of the steady real clock, given in its nanoseconds.
inline RunObserver::Clock::time_point time_point_of(std::int64_t ns) {
  return RunObserver::Clock::time_point(
      std::chrono::duration_cast<RunObserver::Clock::duration>(std::chrono::nanoseconds(ns)));
}

}  // namespace relief
