// Standard output, the key wait on a raw terminal, and the Ctrl-C guard.
#include "platform/dos/console.h"

#include <unistd.h>

#include <cstdio>

namespace relief {

namespace {

// Lets SIGTERM and SIGHUP interrupt the blocking read instead of killing the
// process with the terminal still raw.
extern "C" void interrupt_key_wait(int) {}

class SignalInterrupts {
 public:
  explicit SignalInterrupts(int signal) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = interrupt_key_wait;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: the read returns EINTR
    sigaction(signal_, &action, &previous_);
  }
  ~SignalInterrupts() { sigaction(signal_, &previous_, nullptr); }
  SignalInterrupts(const SignalInterrupts&) = delete;
  SignalInterrupts& operator=(const SignalInterrupts&) = delete;

 private:
  int signal_;
  struct sigaction previous_ {};
};

}  // namespace

RawTerminal::RawTerminal(int fd) : fd_(fd) {
  active_ = tcgetattr(fd_, &saved_) == 0;
  if (!active_) return;
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(fd_, TCSANOW, &raw);
}

RawTerminal::~RawTerminal() {
  if (active_) tcsetattr(fd_, TCSANOW, &saved_);
}

void TerminalConsole::write_text(std::string_view text) {
  for (char c : text) std::fputc(c, stdout);
  std::fflush(stdout);
}

bool TerminalConsole::is_interactive() { return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1; }

void TerminalConsole::wait_for_key() {
  const SignalInterrupts term(SIGTERM);
  const SignalInterrupts hangup(SIGHUP);
  const RawTerminal raw(STDIN_FILENO);
  tcflush(STDIN_FILENO, TCIFLUSH);
  // A key, end of input, or SIGTERM/SIGHUP (EINTR) all end the wait.
  char key = 0;
  [[maybe_unused]] const ssize_t got = read(STDIN_FILENO, &key, 1);
  tcflush(STDIN_FILENO, TCIFLUSH);
}

InterruptGuard::InterruptGuard() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &previous_);
}

InterruptGuard::~InterruptGuard() { sigaction(SIGINT, &previous_, nullptr); }

}  // namespace relief
