// The signals a real-time host reads from one descriptor, so that its loop
// polls them with everything else and none strikes between a check and a
// wait: those that stop the run, and those that are the host's to act on
// (a terminal's new size, a suspension and the continuation after it).
#pragma once

#include <signal.h>

#include <span>
#include <vector>

#include "platform/posix/file_descriptor.h"

namespace relief {

// The stop signals of a player run from a shell: Ctrl-C, kill, a hang-up.
inline constexpr int kPlayerStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

class HostSignals {
 public:
  // Blocks `stops` and `others` in the calling thread (and in the threads it
  // starts later) while this lives. A stop the process ignores (nohup, a
  // background job) is left ignored. Made before any other thread starts.
  // Where no signalfd can be made, every signal keeps its disposition.
  explicit HostSignals(std::span<const int> stops, std::span<const int> others = {});
  ~HostSignals();
  HostSignals(const HostSignals&) = delete;
  HostSignals& operator=(const HostSignals&) = delete;

  // Readable while a signal is pending; -1 (which poll skips) when none comes this way.
  int fd() const { return fd_.get(); }
  // The next signal that came, or 0 when none is pending.
  int take();
  // The first stop signal that came; 0 while none has.
  int stop_signal() const { return stop_signal_; }
  bool stop_requested() const { return stop_signal_ != 0; }
  // The mask in force before: what child processes should start with.
  const sigset_t& previous_mask() const { return previous_; }

 private:
  sigset_t stops_{};
  sigset_t previous_{};
  sigset_t newly_blocked_{};
  FileDescriptor fd_;
  int stop_signal_ = 0;
};

// Every signal whose default is to end the process that a program can catch
// and that no fault raises (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
// SIGALRM, SIGUSR1, SIGXCPU, the real-time ones...).
std::vector<int> terminating_signals();

}  // namespace relief
