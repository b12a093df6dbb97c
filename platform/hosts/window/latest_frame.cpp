// The latest-frame slot.
#include "platform/hosts/window/latest_frame.h"

namespace relief {

void LatestFrame::show(const FrameView& frame) {
  {
    const std::lock_guard lock(mutex_);
    latest_.show(frame);
    latest_retrace_ = frame.retrace_number;
    // The count, not the frame's content, marks something new: several shows before one take raise
    // it repeatedly but leave only the last frame to be taken.
    ++generation_;
  }
  changed_.notify_one();
}

void LatestFrame::finish() {
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  changed_.notify_one();
}

LatestFrame::Wait LatestFrame::take_newer(DisplayFrame& frame, std::uint64_t& retrace_number,
                                          std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // The predicate is tested before sleeping, so a frame already waiting is returned at once, even
  // past the deadline, and spurious wakeups go back to waiting.
  changed_.wait_until(lock, deadline, [this] { return generation_ != taken_generation_ || finished_; });
  if (finished_) return Wait::Finished;
  if (generation_ == taken_generation_) return Wait::TimedOut;
  frame = latest_;
  retrace_number = latest_retrace_;
  taken_generation_ = generation_;
  return Wait::NewPicture;
}

}  // namespace relief
