// The hand-over between the program's thread and the host's: the display as
// it stood at the latest retrace start (or after the BIOS drew text), kept
// until the host takes it. The program never waits for the host. The host
// waits on a deadline, or polls wake_fd() together with its own descriptors.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/display/display_frame.h"
#include "platform/hosts/realtime/wake_descriptor.h"

namespace relief {

// What becomes of a picture the host had not taken when the run ended.
enum class LastPicture {
  // Not shown: the window closes with the run.
  Dropped,
  // Still taken: the terminal stays on the screen the run ended on.
  Shown,
};

class LatestFrame final : public FrameSink {
 public:
  enum class Wait { NewPicture, Finished, TimedOut };

  // Throws std::system_error when no wake-up descriptor can be made.
  explicit LatestFrame(LastPicture last = LastPicture::Dropped);

  void on_retrace_start(const FrameView& frame) override { show(frame); }
  // The display as it stands now, between retraces too.
  void show(const FrameView& frame);
  // No more pictures will come: the run has ended.
  void finish();

  // The run has ended (pictures may still wait to be taken).
  bool finished();
  // Host's thread: waits until `deadline` for a frame it has not taken yet
  // and copies it with its retrace number; Finished once the run has ended
  // (and, when the last picture is shown, that picture was taken).
  Wait take_newer(DisplayFrame& frame, std::uint64_t& retrace_number, std::chrono::steady_clock::time_point deadline);
  // Readable after a new picture or the end, until clear_wake().
  int wake_fd() const { return wake_.fd(); }
  void clear_wake() const { wake_.drain(); }

 private:
  LastPicture last_;
  WakeDescriptor wake_;
  std::mutex mutex_;
  std::condition_variable changed_;
  DisplayFrame latest_;
  std::uint64_t latest_retrace_ = 0;
  std::uint64_t generation_ = 0;
  std::uint64_t taken_generation_ = 0;
  bool finished_ = false;
};

}  // namespace relief
