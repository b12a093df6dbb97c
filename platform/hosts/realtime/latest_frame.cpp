// The latest-frame slot.
#include "platform/hosts/realtime/latest_frame.h"

namespace relief {

// A single slot under one mutex: show() overwrites the picture and raises generation_, and
// take_newer() notes the generation it copied, so a slow host skips to the newest picture.
LatestFrame::LatestFrame(LastPicture last) : last_(last) {}

void LatestFrame::show(const FrameView& frame) {
  {
    const std::lock_guard lock(mutex_);
    latest_.show(frame);
    latest_retrace_ = frame.retrace_number;
    ++generation_;
  }
  // The condition variable wakes take_newer(), the descriptor a host that polls.
  changed_.notify_one();
  wake_.poke();
}

void LatestFrame::finish() {
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_one();
  wake_.poke();
}

bool LatestFrame::finished() {
  const std::lock_guard lock(mutex_);
  return finished_;
}

LatestFrame::Wait LatestFrame::take_newer(DisplayFrame& frame, std::uint64_t& retrace_number,
                                          std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, deadline, [this] { return generation_ != taken_generation_ || finished_; });
  const bool newer = generation_ != taken_generation_;
  // With Shown, generation 5 against 4 taken still gives NewPicture; the next call gives Finished.
  // Dropped finishes at once.
  if (finished_ && (last_ == LastPicture::Dropped || !newer)) return Wait::Finished;
  if (!newer) return Wait::TimedOut;
  frame = latest_;
  retrace_number = latest_retrace_;
  taken_generation_ = generation_;
  return Wait::NewPicture;
}

}  // namespace relief
