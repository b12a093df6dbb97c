// Signals as the programs use them: a disposition for the length of a scope,
// and stop signals taken from a descriptor, so that a wait can watch for them
// together with what it waits for and none is lost between a check and a wait.
#pragma once

#include <poll.h>
#include <signal.h>

#include <chrono>
#include <initializer_list>

#include "platform/posix/file_descriptor.h"

namespace relief {

// `signal` handled by `handler` (SIG_IGN, SIG_DFL) while this lives.
class ScopedSignalDisposition {
 public:
  ScopedSignalDisposition(int signal, void (*handler)(int));
  ~ScopedSignalDisposition();
  ScopedSignalDisposition(const ScopedSignalDisposition&) = delete;
  ScopedSignalDisposition& operator=(const ScopedSignalDisposition&) = delete;

 private:
  int signal_;
  struct sigaction previous_ {};
};

// The SIGINT, SIGTERM and SIGHUP that ask a command to stop.
inline constexpr std::initializer_list<int> kStopSignalNumbers = {SIGINT, SIGTERM, SIGHUP};

// Blocks `signals` in the calling thread (and in threads it starts later) and
// reads them from a signalfd while this lives; one whose disposition is
// SIG_IGN (nohup, a background job of a shell) is left ignored. Where no signalfd can be made
// the signals keep their dispositions, so a stop still stops. One that is
// still pending at the end is taken rather than left to strike when the mask
// is restored; one that was blocked before (by an enclosing StopSignals, or
// from the start) is left pending for its owner.
class StopSignals {
 public:
  explicit StopSignals(std::initializer_list<int> signals = kStopSignalNumbers);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Readable while a stop signal is pending; -1 (which poll skips) when none can come this way.
  int fd() const { return fd_.get(); }
  // True once a stop signal has come; it stays true.
  bool requested();
  // The first stop signal that came (0 before one has): a stopped command exits 128 + it.
  int signal_number() const { return signal_; }
  // The mask in force before: what child processes should start with.
  const sigset_t& previous_mask() const { return previous_; }

  enum class Wait { Ready, Stopped, TimedOut };
  // Waits until `fd` has one of `events`, a stop signal comes, or `timeout`
  // (negative: none) passes. Any poll failure but EINTR counts as ready, so
  // that the caller's own call meets the error and reports it.
  Wait wait_for(int fd, short events, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1));

 private:
  sigset_t signals_{};
  sigset_t previous_{};
  sigset_t newly_blocked_{};
  FileDescriptor fd_;
  bool requested_ = false;
  int signal_ = 0;
};

}  // namespace relief
