// The hand-over between the intro's thread and the window's: the display as
// it stood at the latest retrace start (or after the BIOS drew text), kept
// until the window takes it. The intro never waits for the window.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/display/display_frame.h"

namespace relief {

class LatestFrame final : public FrameSink {
 public:
  enum class Wait { NewPicture, Finished, TimedOut };

  void on_retrace_start(const FrameView& frame) override { show(frame); }
  // The display as it stands now, between retraces too.
  void show(const FrameView& frame);
  // No more pictures will come: the run has ended.
  void finish();

  // Window thread: waits until `deadline` for a frame it has not taken yet
  // and copies it with its retrace number. Finished once the run has ended:
  // what it left on the display is not shown, as the window closes with it.
  Wait take_newer(DisplayFrame& frame, std::uint64_t& retrace_number, std::chrono::steady_clock::time_point deadline);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  DisplayFrame latest_;
  std::uint64_t latest_retrace_ = 0;
  std::uint64_t generation_ = 0;
  std::uint64_t taken_generation_ = 0;
  bool finished_ = false;
};

}  // namespace relief
