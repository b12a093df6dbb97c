// The host of one run in the window: the program on a thread of its own,
// paced to the steady clock; its frames go to the latest-frame slot that the
// window's thread takes them from, its console is the terminal together with
// the window's keys. Leaving the scope early (the window failed) stops the
// run and waits for its thread.
#pragma once

#include <exception>
#include <thread>

#include "platform/clock/steady_real_clock.h"
#include "platform/hosts/window/latest_frame.h"
#include "platform/hosts/window/window_console.h"
#include "platform/hosts/window/window_host.h"
#include "platform/hosts/window/window_keys.h"

namespace relief {

class WindowRunHost final : public Host {
 public:
  // Starts the run. `shows_pictures` false: frames are not kept for the window.
  WindowRunHost(const PcProgram& program, const PcConfig& config, bool shows_pictures,
                WindowRunObserver* observer);
  ~WindowRunHost() override;
  WindowRunHost(const WindowRunHost&) = delete;
  WindowRunHost& operator=(const WindowRunHost&) = delete;

  LatestFrame& latest() { return latest_; }
  WindowKeys& keys() { return keys_; }
  // From the window's thread: ends the run at its next wait.
  void stop();
  // After latest() has reported the end: the program's exit code. Throws
  // what the run threw.
  int exit_code();

  RealClock* real_clock() override { return &real_clock_; }
  bool stop_requested() override { return real_clock_.stop_requested(); }
  Console& console() override { return console_; }
  void show_retrace(const FrameView& frame, std::int64_t due_ns) override;
  void show_drawn(const FrameView& frame) override { latest_.show(frame); }

 private:
  void run(const PcProgram& program, PcConfig config);

  SteadyRealClock real_clock_;
  LatestFrame latest_;
  WindowKeys keys_;
  WindowConsole console_;
  bool shows_pictures_;
  WindowRunObserver* observer_;
  int exit_code_ = 0;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace relief
