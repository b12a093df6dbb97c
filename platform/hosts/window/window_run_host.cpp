// A run in the window on its own thread.
#include "platform/hosts/window/window_run_host.h"

#include <chrono>

namespace relief {

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point time_point_of(std::int64_t ns) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
}

}  // namespace

WindowRunHost::WindowRunHost(const PcProgram& program, const PcConfig& config, bool shows_pictures,
                             WindowRunObserver* observer)
    : console_(keys_), shows_pictures_(shows_pictures), observer_(observer) {
  // Both references are captured, and `config` is copied only once the new thread calls run(), so
  // the caller must keep both alive until the join.
  thread_ = std::thread([this, &program, config] { run(program, config); });
}

WindowRunHost::~WindowRunHost() {
  // After exit_code() has joined, nothing is left to stop.
  if (!thread_.joinable()) return;
  stop();
  thread_.join();
}

void WindowRunHost::stop() {
  real_clock_.request_stop();
  // Wakes a key wait blocked in poll, which has no timeout.
  keys_.close();
}

int WindowRunHost::exit_code() {
  // The join makes the run's plain fields safe to read; a second call would throw
  // std::system_error.
  thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  return exit_code_;
}

void WindowRunHost::show_retrace(const FrameView& frame, std::int64_t due_ns) {
  if (observer_ != nullptr) observer_->retrace_started(frame, time_point_of(due_ns), Clock::now());
  if (shows_pictures_) latest_.on_retrace_start(frame);
}

void WindowRunHost::run(const PcProgram& program, PcConfig config) {
  try {
    config.has_graphics_mode = true;
    config.time_of_day_at_zero = time_of_day_at_power_on();
    if (observer_ != nullptr) observer_->run_started(time_point_of(real_clock_.now_ns()));
    exit_code_ = run_on_host(*this, config, program);
  } catch (...) {
    // An exception leaving the thread's function would call std::terminate, so it is kept for
    // exit_code() to rethrow.
    failure_ = std::current_exception();
  }
  if (observer_ != nullptr) observer_->run_ended(Clock::now());
  // Comes last, on success and failure alike, once the result is stored.
  latest_.finish();
}

}  // namespace relief
