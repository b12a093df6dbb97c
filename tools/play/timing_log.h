// play --timing-log: a record of a run's timing in the window or the
// terminal, for measuring it, as an observer of the player's runs: when
// each retrace started against when it should have (with its CRCs, as the
// trace prints them), and when each picture was presented. Filled from both
// of the player's threads.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/display/frame_crcs.h"
#include "platform/hosts/realtime/run_observer.h"

namespace relief::tool {

class TimingLog final : public RunObserver {
 public:
  void run_started(Clock::time_point origin) override;
  void run_ended(Clock::time_point when) override;
  void retrace_started(const FrameView& frame, Clock::time_point due, Clock::time_point reached) override;
  void presented(std::uint64_t retrace_number, Clock::time_point when) override;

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

  // Only the program's thread takes CRCs.
  FrameCrcSequence crcs_;
  mutable std::mutex mutex_;
  std::vector<Event> events_;
};

}  // namespace relief::tool
