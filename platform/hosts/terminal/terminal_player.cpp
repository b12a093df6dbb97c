// The terminal player's loop.
#include "platform/hosts/terminal/terminal_player.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>

#include "platform/hosts/realtime/stop_keys.h"
#include "platform/hosts/terminal/status_line.h"

namespace relief {

namespace {

using Clock = std::chrono::steady_clock;

// How long the run's last picture may take to reach a terminal that is slow
// to take it; then it is given up, and the player ends.
constexpr auto kLastPicturePatience = std::chrono::milliseconds(800);
// Ctrl-Z, which a raw terminal passes on as a byte.
constexpr char kCtrlZ = 0x1a;
constexpr std::string_view kPressAKey = " Press a key.";

bool suspension_ignored() {
  struct sigaction current {};
  return sigaction(SIGTSTP, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

TerminalPlayer::TerminalPlayer(TerminalSession& session, TerminalPicture& picture, HostSignals& signals,
                               const TerminalOptions& options)
    : session_(session), picture_(picture), signals_(signals), options_(options), size_(session.size()) {}

TerminalRunOutcome TerminalPlayer::play(ProgramThread& run, PlayerConsole& console, const WakeDescriptor& wait_began) {
  const int out = session_.output_fd();
  RunObserver* const log = options_.observer;
  DisplayFrame frame;
  std::uint64_t retrace = 0;
  bool have_frame = false;
  std::optional<Clock::time_point> last_picture_due;
  pending_ = {};
  status_.clear();
  waits_for_key_ = false;
  stopped_.reset();
  for (;;) {
    if (pending_.done()) {
      if (pending_.retrace && log != nullptr) log->presented(*pending_.retrace, Clock::now());
      pending_ = {};
      const LatestFrame::Wait got = run.latest().take_newer(frame, retrace, Clock::now());
      const bool newer = got == LatestFrame::Wait::NewPicture;
      have_frame = have_frame || newer;
      if (have_frame && (newer || redraw_)) {
        pending_.bytes = picture_.update(frame, size_);
        // One that needs no bytes is on the screen already: shown now.
        if (newer) pending_.retrace = retrace;
        if (waits_for_key_ && (!pending_.bytes.empty() || redraw_status_)) pending_.bytes += status_bytes();
        redraw_ = redraw_status_ = false;
        pending_.write_some(out);
        continue;
      }
      if (redraw_status_) {
        pending_.bytes = status_bytes();
        redraw_status_ = false;
        pending_.write_some(out);
        continue;
      }
      if (got == LatestFrame::Wait::Finished) break;
    }
    // A terminal that takes nothing (a stalled link, XOFF) does not keep a
    // run that has ended: a stopped one at all, one that played to its end
    // only a little.
    int timeout_ms = -1;
    if (!pending_.done() && run.latest().finished()) {
      const Clock::time_point now = Clock::now();
      if (!last_picture_due) last_picture_due = now + kLastPicturePatience;
      if (stopped_ || now >= *last_picture_due) {
        session_.picture_cut_off();
        break;
      }
      timeout_ms = static_cast<int>(
          std::chrono::ceil<std::chrono::milliseconds>(*last_picture_due - now).count());
    }
    std::array<pollfd, 5> sources{
        pollfd{run.latest().wake_fd(), POLLIN, 0},
        pollfd{signals_.fd(), POLLIN, 0},
        pollfd{wait_began.fd(), POLLIN, 0},
        pollfd{session_.input_fd(), POLLIN, 0},
        pollfd{pending_.done() ? -1 : out, POLLOUT, 0},
    };
    if (poll(sources.data(), sources.size(), timeout_ms) < 0) {
      if (errno == EINTR) continue;
      throw TerminalError(std::string("cannot wait on the terminal: ") + std::strerror(errno));
    }
    if (sources[0].revents != 0) run.latest().clear_wake();
    if (sources[1].revents != 0) take_signals(run);
    if (sources[2].revents != 0) {
      wait_began.drain();
      status_ = options_.explain_report ? options_.explain_report(console.text()) : "";
      waits_for_key_ = true;
      redraw_status_ = true;
    }
    if (sources[3].revents != 0) read_keys(run);
    if (sources[4].revents != 0) pending_.write_some(out);
  }
  const int exit_code = run.exit_code();
  return {stopped_.value_or(exit_code), stopped_.has_value()};
}

void TerminalPlayer::take_signals(ProgramThread& run) {
  for (int signal = signals_.take(); signal != 0; signal = signals_.take()) {
    if (signal == SIGWINCH) {
      size_ = session_.size();
      redraw_ = true;
      redraw_status_ = waits_for_key_;
    } else if (signal == SIGTSTP) {
      suspend();
    } else if (signal == SIGCONT) {
      resume();
    } else {
      stop(run, stopped_exit_code(signal));
    }
  }
}

// What the user's keys ask for: a stop (q, Esc, Ctrl-C) unless the report
// waits for a key, a suspension (Ctrl-Z), or a key for the wait.
void TerminalPlayer::read_keys(ProgramThread& run) {
  std::array<char, 64> keys{};
  const ssize_t got = read(session_.input_fd(), keys.data(), keys.size());
  if (got <= 0) {
    // The terminal's input has ended or is lost: nobody is there to watch.
    if (got == 0 || (errno != EAGAIN && errno != EINTR)) stop(run, 0);
    return;
  }
  const std::string_view typed(keys.data(), static_cast<std::size_t>(got));
  if (typed.find(kCtrlZ) != std::string_view::npos) {
    // As the terminal's own Ctrl-Z would: nothing where SIGTSTP is ignored
    // (a shell without job control, where nobody could continue it).
    if (!suspension_ignored()) suspend();
    return;
  }
  // An escape alone is the Esc key; followed by more, a cursor key's sequence.
  StopKey key = typed == std::string_view(&kEscapeKey, 1) ? StopKey::Quit : StopKey::None;
  for (const char c : typed) {
    if (key == StopKey::None && c != kEscapeKey) key = stop_key_of(c);
  }
  if (key != StopKey::None && !run.keys().waiting()) {
    stop(run, stopped_exit_code(key));
    return;
  }
  run.keys().press();
}

void TerminalPlayer::stop(ProgramThread& run, int exit_code) {
  if (!stopped_) stopped_ = exit_code;
  run.stop();
}

// The terminal given back, the process stopped as SIGTSTP would; the
// continuation (SIGCONT, read next) takes the terminal over again.
void TerminalPlayer::suspend() {
  if (!pending_.done()) session_.picture_cut_off();
  pending_ = {};
  session_.suspend();
  raise(SIGSTOP);
}

void TerminalPlayer::resume() {
  session_.resume();
  picture_.forget();
  size_ = session_.size();
  redraw_ = true;
  redraw_status_ = waits_for_key_;
}

std::string TerminalPlayer::status_bytes() const {
  const std::string_view prompt = status_.empty() ? kPressAKey.substr(1) : kPressAKey;
  return status_line(status_, prompt, size_, picture_.area(size_));
}

}  // namespace relief
