// A run on its own thread.
#include "platform/hosts/realtime/program_thread.h"

#include <utility>

namespace relief {

// Runs the program on its own thread, with this object as its Host: pictures pass to latest_, key
// waits go through keys_, and the result waits in exit_code_ or failure_ until the host's thread
// joins.
ProgramThread::ProgramThread(const PcProgram& program, const PcConfig& config, ProgramThreadOptions options)
    : options_(std::move(options)),
      latest_(options_.last_picture),
      console_(options_.make_console ? options_.make_console(keys_) : std::make_unique<Console>()) {
  // Started last, once every member it uses exists. The program is captured by reference and must
  // outlive the thread; the configuration is copied.
  thread_ = std::thread([this, &program, config] { run(program, config); });
}

ProgramThread::~ProgramThread() {
  if (!thread_.joinable()) return;
  stop();
  thread_.join();
}

void ProgramThread::stop() {
  // Both are needed: the clock's stop does not reach a wait in the key relay.
  real_clock_.request_stop();
  keys_.close();
}

int ProgramThread::exit_code() {
  // The join makes the result safe to read, and leaves the destructor nothing to stop.
  thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  return exit_code_;
}

void ProgramThread::show_retrace(const FrameView& frame, std::int64_t due_ns) {
  if (options_.observer != nullptr) options_.observer->retrace_started(frame, time_point_of(due_ns), RunObserver::Clock::now());
  if (options_.shows_pictures) latest_.show(frame);
}

void ProgramThread::show_drawn(const FrameView& frame) {
  if (options_.shows_pictures) latest_.show(frame);
}

void ProgramThread::run(const PcProgram& program, PcConfig config) {
  try {
    config.has_graphics_mode = true;
    config.time_of_day_at_zero = time_of_day_at_power_on();
    if (options_.observer != nullptr) options_.observer->run_started(time_point_of(real_clock_.now_ns()));
    exit_code_ = run_on_host(*this, config, program);
  } catch (...) {
    // An exception leaving the thread would terminate the process.
    failure_ = std::current_exception();
  }
  if (options_.observer != nullptr) options_.observer->run_ended(RunObserver::Clock::now());
  latest_.finish();
}

}  // namespace relief
