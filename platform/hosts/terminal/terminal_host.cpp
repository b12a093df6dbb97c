// The terminal host: signals, the terminal, one run on a thread of its own
// while the calling thread draws its pictures and reads its keys.
#include "platform/hosts/terminal/terminal_host.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/clock/steady_real_clock.h"
#include "platform/posix/signals.h"

namespace relief {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kEscape = 0x1b;
// q, Q and Ctrl-C (which a raw terminal passes on as a byte) stop the player.
constexpr std::string_view kStopKeys("qQ\x03", 3);

Clock::time_point time_point_of(std::int64_t ns) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
}

// A descriptor that poll sees readable once poked, until it is drained.
class Wake {
 public:
  Wake() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (!fd_.is_open()) throw std::system_error(errno, std::generic_category(), "cannot make a wake-up descriptor");
  }
  int fd() const { return fd_.get(); }
  void poke() const {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t wrote = write(fd_.get(), &one, sizeof one);
  }
  void drain() const {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(fd_.get(), &count, sizeof count);
  }

 private:
  FileDescriptor fd_;
};

// SIGWINCH read from a descriptor while this lives: the terminal's new size.
class ResizeSignal {
 public:
  ResizeSignal() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &signals_, &previous_);
    fd_ = FileDescriptor(signalfd(-1, &signals_, SFD_NONBLOCK | SFD_CLOEXEC));
  }
  ~ResizeSignal() {
    fd_.close();
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  ResizeSignal(const ResizeSignal&) = delete;
  ResizeSignal& operator=(const ResizeSignal&) = delete;

  int fd() const { return fd_.get(); }
  void drain() const {
    signalfd_siginfo info{};
    while (read(fd_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
  }

 private:
  sigset_t signals_{};
  sigset_t previous_{};
  FileDescriptor fd_;
};

// The display as it stood at the latest retrace start (or after the BIOS
// drew text), kept until the terminal takes it.
class LatestPicture {
 public:
  void show(const FrameView& view) {
    {
      const std::lock_guard lock(mutex_);
      frame_.show(view);
      retrace_ = view.retrace_number;
      ++generation_;
    }
    wake_.poke();
  }
  void finish() {
    finished_.store(true);
    wake_.poke();
  }
  bool finished() const { return finished_.load(); }
  int wake_fd() const { return wake_.fd(); }
  void drain_wake() const { wake_.drain(); }

  // The picture not taken yet, if any, with its retrace number.
  bool take_newer(DisplayFrame& frame, std::uint64_t& retrace) {
    const std::lock_guard lock(mutex_);
    if (generation_ == taken_) return false;
    frame = frame_;
    retrace = retrace_;
    taken_ = generation_;
    return true;
  }

 private:
  std::mutex mutex_;
  DisplayFrame frame_;
  std::uint64_t retrace_ = 0;
  std::uint64_t generation_ = 0;
  std::uint64_t taken_ = 0;
  std::atomic<bool> finished_{false};
  Wake wake_;
};

// Keys from the terminal's thread to a key wait on the program's.
class TerminalKeys {
 public:
  void press() {
    {
      const std::lock_guard lock(mutex_);
      ++presses_;
    }
    changed_.notify_all();
  }
  void close() {
    {
      const std::lock_guard lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
  }
  bool waiting() const { return waiting_.load(); }
  // Until a key that came after the call, or the close.
  void wait_for_key() {
    std::unique_lock lock(mutex_);
    const std::uint64_t before = presses_;
    waiting_.store(true);
    changed_.wait(lock, [&] { return closed_ || presses_ != before; });
    waiting_.store(false);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t presses_ = 0;
  bool closed_ = false;
  std::atomic<bool> waiting_{false};
};

// The run's console: the terminal shows the report as the PC's teletype
// drew it, and its text is kept for standard output once the terminal is
// the user's again; the key wait takes a key from the terminal.
class PlayerConsole final : public Console {
 public:
  PlayerConsole(TerminalKeys& keys, bool interactive) : keys_(keys), interactive_(interactive) {}
  void write_text(std::string_view text) override {
    const std::lock_guard lock(mutex_);
    text_ += text;
  }
  bool is_interactive() override { return interactive_; }
  void wait_for_key() override { keys_.wait_for_key(); }
  std::string text() {
    const std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  TerminalKeys& keys_;
  bool interactive_;
  std::mutex mutex_;
  std::string text_;
};

// One run of the program on a thread of its own, paced to the steady clock.
// Leaving the scope early stops the run and waits for its thread.
class ProgramRun final : public Host {
 public:
  ProgramRun(const PcProgram& program, const PcConfig& config, bool interactive, WindowRunObserver* log)
      : console_(keys_, interactive), log_(log) {
    thread_ = std::thread([this, &program, config] { run(program, config); });
  }
  ~ProgramRun() override {
    if (!thread_.joinable()) return;
    stop();
    thread_.join();
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  LatestPicture& latest() { return latest_; }
  TerminalKeys& keys() { return keys_; }
  PlayerConsole& player_console() { return console_; }

  void stop() {
    real_clock_.request_stop();
    keys_.close();
  }
  // After latest() has reported the end.
  int exit_code() {
    thread_.join();
    if (failure_) std::rethrow_exception(failure_);
    return exit_code_;
  }

  RealClock* real_clock() override { return &real_clock_; }
  bool stop_requested() override { return real_clock_.stop_requested(); }
  Console& console() override { return console_; }
  void show_retrace(const FrameView& frame, std::int64_t due_ns) override {
    if (log_ != nullptr) log_->retrace_started(frame, time_point_of(due_ns), Clock::now());
    latest_.show(frame);
  }
  void show_drawn(const FrameView& frame) override { latest_.show(frame); }

 private:
  void run(const PcProgram& program, PcConfig config) {
    try {
      config.has_graphics_mode = true;
      config.time_of_day_at_zero = time_of_day_at_power_on();
      if (log_ != nullptr) log_->run_started(time_point_of(real_clock_.now_ns()));
      exit_code_ = run_on_host(*this, config, program);
    } catch (...) {
      failure_ = std::current_exception();
    }
    if (log_ != nullptr) log_->run_ended(Clock::now());
    latest_.finish();
  }

  SteadyRealClock real_clock_;
  LatestPicture latest_;
  TerminalKeys keys_;
  PlayerConsole console_;
  WindowRunObserver* log_;
  int exit_code_ = 0;
  std::exception_ptr failure_;
  std::thread thread_;
};

// Bytes on their way to the terminal, and the retrace whose picture they draw.
struct Pending {
  std::string bytes;
  std::size_t sent = 0;
  std::optional<std::uint64_t> retrace;
  bool empty() const { return sent == bytes.size(); }
};

// Writes what the terminal takes now; false once all of it is written.
bool write_some(int fd, Pending& pending) {
  while (!pending.empty()) {
    const ssize_t wrote = write(fd, pending.bytes.data() + pending.sent, pending.bytes.size() - pending.sent);
    if (wrote > 0) {
      pending.sent += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else if (wrote < 0 && errno == EAGAIN) {
      return true;
    } else {
      throw TerminalError(std::string("the terminal is gone: ") + std::strerror(errno));
    }
  }
  return false;
}

// What the user's keys ask for: a stop (q, Esc, Ctrl-C) unless the report
// waits for a key; true when the run was told to stop.
bool read_keys(int fd, ProgramRun& run) {
  std::array<char, 64> keys{};
  const ssize_t got = read(fd, keys.data(), keys.size());
  if (got <= 0) {
    // The terminal's input has ended or is lost: nobody is there to watch.
    if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
      run.stop();
      return true;
    }
    return false;
  }
  const std::string_view typed(keys.data(), static_cast<std::size_t>(got));
  // An escape alone is the Esc key; followed by more, a cursor key's sequence.
  const bool stop_key = typed.find_first_of(kStopKeys) != std::string_view::npos ||
                        typed == std::string_view(&kEscape, 1);
  if (stop_key && !run.keys().waiting()) {
    run.stop();
    return true;
  }
  run.keys().press();
  return false;
}

// Draws the run's latest picture whenever the terminal has taken the last,
// until the run ends; returns its exit code.
int play(TerminalSession& session, TerminalPicture& picture, ProgramRun& run, StopSignals& stops,
         const ResizeSignal& resize, WindowRunObserver* log) {
  const int out = session.output_fd();
  Pending pending;
  DisplayFrame frame;
  std::uint64_t retrace = 0;
  bool have_frame = false;
  bool redraw = false;
  bool stopping = false;
  TerminalSize size = session.size();
  for (;;) {
    // A terminal that takes nothing (a stalled link) does not keep a stopped run waiting.
    if (stopping && run.latest().finished()) {
      if (!pending.empty()) session.set_farewell(picture.clear(true));
      break;
    }
    if (pending.empty()) {
      if (pending.retrace && log != nullptr) log->presented(*pending.retrace, Clock::now());
      pending = {};
      // Read before the take: the picture of the run's last moment is still shown.
      const bool finished = run.latest().finished();
      const bool newer = run.latest().take_newer(frame, retrace);
      have_frame = have_frame || newer;
      if (have_frame && (newer || redraw)) {
        pending.bytes = picture.update(frame, size);
        if (!pending.bytes.empty()) pending.retrace = retrace;
        redraw = false;
        write_some(out, pending);
        continue;
      }
      if (finished) break;
    }
    std::array<pollfd, 5> sources{
        pollfd{run.latest().wake_fd(), POLLIN, 0},
        pollfd{stops.fd(), POLLIN, 0},
        pollfd{resize.fd(), POLLIN, 0},
        pollfd{session.input_fd(), POLLIN, 0},
        pollfd{pending.empty() ? -1 : out, POLLOUT, 0},
    };
    if (poll(sources.data(), sources.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw TerminalError(std::string("cannot wait on the terminal: ") + std::strerror(errno));
    }
    if (sources[0].revents != 0) run.latest().drain_wake();
    if (sources[1].revents != 0 && stops.requested()) {
      stopping = true;
      run.stop();
    }
    if (sources[2].revents != 0) {
      resize.drain();
      size = session.size();
      redraw = true;
    }
    if (sources[3].revents != 0) stopping = read_keys(session.input_fd(), run) || stopping;
    if (sources[4].revents != 0) write_some(out, pending);
  }
  return run.exit_code();
}

}  // namespace

int run_in_terminal(const PcProgram& program, const PcConfig& config, const TerminalOptions& options) {
  // Blocked before any thread starts, so that every thread leaves them to the descriptors.
  StopSignals stops({SIGINT, SIGTERM, SIGHUP});
  const ResizeSignal resize;
  std::string report;
  int exit_code = 0;
  {
    // Asked before the terminal is taken over, so that a note stays on the user's screen.
    const SettledProtocol protocol = settle_protocol_on(STDOUT_FILENO, options.protocol);
    if (!protocol.note.empty()) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, protocol.note.c_str());
    TerminalSession session(STDIN_FILENO, STDOUT_FILENO);
    TerminalPicture picture(protocol.protocol);
    session.set_farewell(picture.clear());
    const bool interactive = isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
    ProgramRun run(program, config, interactive, options.observer);
    exit_code = play(session, picture, run, stops, resize, options.observer);
    report = run.player_console().text();
  }
  // Standard output is the user's screen again: the report goes where it would have.
  std::fwrite(report.data(), 1, report.size(), stdout);
  std::fflush(stdout);
  return exit_code;
}

}  // namespace relief
