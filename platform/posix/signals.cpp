// Scoped signal dispositions and signalfd stop sources.
#include "platform/posix/signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace relief {

ScopedSignalDisposition::ScopedSignalDisposition(int signal, void (*handler)(int)) : signal_(signal) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_, &action, &previous_);
}

ScopedSignalDisposition::~ScopedSignalDisposition() { sigaction(signal_, &previous_, nullptr); }

StopSignals::StopSignals(std::initializer_list<int> signals) {
  sigemptyset(&signals_);
  for (const int signal : signals) {
    // One that the process was told to ignore (nohup, a background job) stays ignored.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&signals_, signal);
  }
  // Blocked first: one that comes between here and the signalfd waits for it.
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
  sigemptyset(&newly_blocked_);
  for (const int signal : signals) {
    if (sigismember(&previous_, signal) == 0) sigaddset(&newly_blocked_, signal);
  }
  fd_ = FileDescriptor(signalfd(-1, &signals_, SFD_NONBLOCK | SFD_CLOEXEC));
  if (!fd_.is_open()) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

StopSignals::~StopSignals() {
  if (!fd_.is_open()) return;
  // Only what this blocked is taken: the rest stays pending for whoever blocked it.
  if (signalfd(fd_.get(), &newly_blocked_, 0) == fd_.get()) {
    signalfd_siginfo info{};
    while (read(fd_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool StopSignals::requested() {
  if (!fd_.is_open()) return requested_;
  signalfd_siginfo info{};
  if (read(fd_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info) && !requested_) {
    requested_ = true;
    signal_ = static_cast<int>(info.ssi_signo);
  }
  return requested_;
}

StopSignals::Wait StopSignals::wait_for(int fd, short events, std::chrono::milliseconds timeout) {
  if (requested()) return Wait::Stopped;
  std::array<pollfd, 2> sources{pollfd{fd, events, 0}, pollfd{fd_.get(), POLLIN, 0}};
  for (;;) {
    const int ready = poll(sources.data(), sources.size(), static_cast<int>(timeout.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Wait::Ready;
    if (ready == 0) return Wait::TimedOut;
    if (sources[1].revents != 0 && requested()) return Wait::Stopped;
    if (sources[0].revents != 0) return Wait::Ready;
  }
}

}  // namespace relief
