// One signalfd for a host's signals.
#include "platform/hosts/realtime/host_signals.h"

#include <sys/signalfd.h>
#include <unistd.h>

namespace relief {

namespace {

// Turns signals into descriptor reads. The constructor blocks them and opens a signalfd, take()
// reads one at a time and remembers the first stop, and the destructor puts the old mask back.
bool ignored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

HostSignals::HostSignals(std::span<const int> stops, std::span<const int> others) {
  sigset_t all;
  sigemptyset(&all);
  sigemptyset(&stops_);
  for (const int signal : stops) {
    // Left out of both sets, an ignored stop is neither blocked nor able to set stop_signal_.
    if (ignored(signal)) continue;
    sigaddset(&stops_, signal);
    sigaddset(&all, signal);
  }
  for (const int signal : others) sigaddset(&all, signal);
  // Blocked first: one that comes between here and the signalfd waits for it.
  pthread_sigmask(SIG_BLOCK, &all, &previous_);
  sigemptyset(&newly_blocked_);
  // Signals blocked here but not before; the destructor may discard only these.
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&all, signal) == 1 && sigismember(&previous_, signal) == 0) sigaddset(&newly_blocked_, signal);
  }
  fd_ = FileDescriptor(signalfd(-1, &all, SFD_NONBLOCK | SFD_CLOEXEC));
  if (!fd_.is_open()) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

HostSignals::~HostSignals() {
  // The constructor has already restored the mask in this case.
  if (!fd_.is_open()) return;
  // Only what this blocked is taken: the rest stays pending for whoever blocked it.
  if (signalfd(fd_.get(), &newly_blocked_, 0) == fd_.get()) {
    // Emptied before unblocking: a stop still pending would otherwise strike, by default ending
    // the process, as the mask is restored.
    while (take() != 0) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

int HostSignals::take() {
  signalfd_siginfo info{};
  if (!fd_.is_open() || read(fd_.get(), &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
  const int signal = static_cast<int>(info.ssi_signo);
  // Later stops are still returned but do not replace the first.
  if (stop_signal_ == 0 && sigismember(&stops_, signal) == 1) stop_signal_ = signal;
  return signal;
}

std::vector<int> terminating_signals() {
  std::vector<int> signals{SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2,
                           SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}

}  // namespace relief
