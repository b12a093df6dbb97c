// One run of a program on the emulated PC, on a thread of its own, paced to
// the steady clock from its power-on: the time of day on the wall, mode 13
// there. Its pictures go to the latest-frame slot the host's thread takes
// them from, its key waits to the key relay; the host gives its console.
// Leaving the scope early (the host failed) stops the run and waits for its
// thread.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "platform/clock/steady_real_clock.h"
#include "platform/emulated_pc.h"
#include "platform/hosts/host.h"
#include "platform/hosts/realtime/key_relay.h"
#include "platform/hosts/realtime/latest_frame.h"
#include "platform/hosts/realtime/run_observer.h"

namespace relief {

struct ProgramThreadOptions {
  // Whether the host keeps the pictures (a window nobody sees does not).
  bool shows_pictures = true;
  LastPicture last_picture = LastPicture::Dropped;
  RunObserver* observer = nullptr;
  // The run's console, made once the relay its key waits read from is.
  std::function<std::unique_ptr<Console>(KeyRelay&)> make_console;
};

class ProgramThread final : public Host {
 public:
  // Starts the run.
  ProgramThread(const PcProgram& program, const PcConfig& config, ProgramThreadOptions options);
  ~ProgramThread() override;
  ProgramThread(const ProgramThread&) = delete;
  ProgramThread& operator=(const ProgramThread&) = delete;

  LatestFrame& latest() { return latest_; }
  KeyRelay& keys() { return keys_; }
  // From the host's thread: ends the run at its next wait.
  void stop();
  // After latest() has reported the end: the program's exit code. Throws
  // what the run threw.
  int exit_code();

  RealClock* real_clock() override { return &real_clock_; }
  bool stop_requested() override { return real_clock_.stop_requested(); }
  Console& console() override { return *console_; }
  void show_retrace(const FrameView& frame, std::int64_t due_ns) override;
  void show_drawn(const FrameView& frame) override;

 private:
  void run(const PcProgram& program, PcConfig config);

  ProgramThreadOptions options_;
  SteadyRealClock real_clock_;
  LatestFrame latest_;
  KeyRelay keys_;
  std::unique_ptr<Console> console_;
  int exit_code_ = 0;
  std::exception_ptr failure_;
  std::thread thread_;
};

}  // namespace relief
