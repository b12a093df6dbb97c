// The fault handlers and what they need, set up before they are installed.
#include "platform/hosts/terminal/fault_rescue.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>

namespace relief {

namespace {

constexpr std::array<int, 7> kFaults = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// What the handlers read. The one process-wide state of the player, for a
// signal handler can reach nothing else; written only while no handler is
// installed, but for `armed`.
struct Rescue {
  int fd = -1;
  termios saved{};
  // The playing mode without XON-XOFF flow control: output stopped by XOFF starts again.
  termios flowing{};
  std::array<char, 512> way_back{};
  std::size_t way_back_size = 0;
  std::array<struct sigaction, NSIG> previous{};
  volatile std::sig_atomic_t armed = 0;
};
Rescue rescue;

// How long the way back waits for a terminal that takes nothing, before and
// after what it has not taken is dropped.
constexpr long kPatienceMs = 300;

long now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000 + now.tv_nsec / 1'000'000;
}

// The way back to the (not blocking) terminal, as it takes it; true once all of it went.
bool write_way_back() {
  std::size_t sent = 0;
  const long deadline = now_ms() + kPatienceMs;
  while (sent < rescue.way_back_size) {
    const ssize_t wrote = write(rescue.fd, rescue.way_back.data() + sent, rescue.way_back_size - sent);
    if (wrote > 0) {
      sent += static_cast<std::size_t>(wrote);
      continue;
    }
    if (wrote < 0 && errno != EAGAIN && errno != EINTR) return true;
    const long left = deadline - now_ms();
    if (left <= 0) return false;
    pollfd out{rescue.fd, POLLOUT, 0};
    poll(&out, 1, static_cast<int>(left));
  }
  return true;
}

void give_back_and_strike(int signal, siginfo_t* info, void* /*context*/) {
  if (rescue.armed != 0) {
    rescue.armed = 0;
    const int saved_errno = errno;
    if (!write_way_back()) {
      tcflush(rescue.fd, TCOFLUSH);
      tcsetattr(rescue.fd, TCSANOW, &rescue.flowing);
      write_way_back();
    }
    tcsetattr(rescue.fd, TCSANOW, &rescue.saved);
    errno = saved_errno;
  }
  sigaction(signal, &rescue.previous[static_cast<std::size_t>(signal)], nullptr);
  // A fault the instruction made strikes again once this returns; one that
  // was sent (kill, abort's raise) is sent again.
  if (info == nullptr || info->si_code <= 0) raise(signal);
}

}  // namespace

FaultRescue::FaultRescue(int terminal_fd, const termios& saved, const termios& playing, std::string_view way_back) {
  rescue.fd = terminal_fd;
  rescue.saved = saved;
  rescue.flowing = playing;
  rescue.flowing.c_iflag &= ~static_cast<tcflag_t>(IXON);
  rescue.way_back_size = std::min(way_back.size(), rescue.way_back.size());
  std::copy_n(way_back.begin(), rescue.way_back_size, rescue.way_back.begin());
  struct sigaction action {};
  action.sa_sigaction = give_back_and_strike;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (const int fault : kFaults) sigaction(fault, &action, &rescue.previous[static_cast<std::size_t>(fault)]);
  rescue.armed = 1;
}

FaultRescue::~FaultRescue() {
  rescue.armed = 0;
  for (const int fault : kFaults) sigaction(fault, &rescue.previous[static_cast<std::size_t>(fault)], nullptr);
}

void FaultRescue::arm(bool armed) { rescue.armed = armed ? 1 : 0; }

}  // namespace relief
