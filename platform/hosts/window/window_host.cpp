// The window host: signals, SDL's video, the window, and one run after
// another on a thread of its own while the main thread shows its pictures.
#include "platform/hosts/window/window_host.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "platform/clock/steady_real_clock.h"
#include "platform/hosts/frame_crc.h"
#include "platform/hosts/host.h"
#include "platform/hosts/terminal_only_host.h"
#include "platform/hosts/window/latest_frame.h"
#include "platform/hosts/window/presenter.h"
#include "platform/hosts/window/sdl_support.h"
#include "platform/hosts/window/window_console.h"
#include "platform/hosts/window/window_keys.h"
#include "platform/posix/signals.h"

namespace relief {

namespace {

using Clock = std::chrono::steady_clock;

// How long the window's thread waits for a picture before it looks at its
// events again; longer when the window shows nothing, so that there is
// nothing to keep up with but a close request.
constexpr auto kEventInterval = std::chrono::milliseconds(10);
constexpr auto kUnseenEventInterval = std::chrono::milliseconds(50);
// The refresh rate of a display that does not tell its own.
constexpr int kCommonRefreshHz = 60;
// A present may come this much before its display period is over, so that a
// vsync that wakes a little early does not make it skip a refresh.
constexpr auto kPresentSlack = std::chrono::milliseconds(2);

class SdlVideo {
 public:
  SdlVideo() {
    // SIGINT must stay ignored and SIGTERM is ours: SDL installs no handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    skip_unreachable_wayland();
    initialised_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!initialised_ && driver_chosen()) throw_sdl_error("cannot start the video driver");
  }
  ~SdlVideo() {
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  SdlVideo(const SdlVideo&) = delete;
  SdlVideo& operator=(const SdlVideo&) = delete;

  // SDL falls back to "offscreen" silently when it finds no display; only a
  // driver the user chose counts as a display then.
  bool has_display() const { return initialised_ && (driver_chosen() || driver() != "offscreen"); }
  // The "dummy" driver has no screen: nothing drawn on it could be seen.
  bool shows_pictures() const { return driver() != "dummy"; }

 private:
  static bool driver_chosen() {
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    return chosen != nullptr && *chosen != '\0';
  }
  // Without its socket's folder Wayland cannot be reached, and libwayland
  // says so on standard error before SDL moves on: leave it out of the search.
  static void skip_unreachable_wayland() {
    const bool reachable = std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr;
    if (driver_chosen() || reachable) return;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
  }
  static std::string_view driver() {
    const char* name = SDL_GetCurrentVideoDriver();
    return name != nullptr ? name : "";
  }

  bool initialised_ = false;
};

bool is_modifier(SDL_Scancode key) {
  return (key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI) || key == SDL_SCANCODE_CAPSLOCK ||
         key == SDL_SCANCODE_NUMLOCKCLEAR || key == SDL_SCANCODE_SCROLLLOCK || key == SDL_SCANCODE_MODE;
}

bool is_fullscreen_toggle(const SDL_Keysym& key) {
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
  return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT) != 0);
}

Size desktop_size() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) return {usable.w, usable.h};
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) return {mode.w, mode.h};
  throw_sdl_error("cannot find the desktop's size");
}

// The host's time of day at emulated time 0, so that the emulated PC's clock
// reads like the one on the wall, as a DOS machine's does.
double time_of_day_at_power_on() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t whole_seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole_seconds, &local);
  const double fraction =
      std::chrono::duration<double>(now - std::chrono::system_clock::from_time_t(whole_seconds)).count();
  const double power_on = static_cast<double>(VgaAdapter::kPowerOnTime) / static_cast<double>(kTicksPerSecond);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + fraction - power_on;
}

// The SDL window, and what it shows.
class HostWindow {
 public:
  HostWindow(const WindowOptions& options, bool shows_pictures)
      : log_(options.timing_log) {
    const Size size = window_size(options);
    window_.reset(SDL_CreateWindow("Relief", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                                   size.height, SDL_WINDOW_RESIZABLE));
    if (!window_) throw_sdl_error("cannot open the window");
    SDL_SetWindowMinimumSize(window_.get(), kScreenWidth, kScreenHeight);
    if (shows_pictures) {
      renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_PRESENTVSYNC));
      if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
      if (!renderer_) throw_sdl_error("cannot draw in the window");
      presenter_ = std::make_unique<Presenter>(*renderer_, options.shape);
    }
    // After the renderer, which may make the window anew in its old place.
    if (options.fullscreen) set_fullscreen(true);
    // The program starts on an empty text screen.
    if (presenter_) draw_and_present(0);
  }

  // Shows `picture` unless the window shows it already; true when it presented.
  bool show(const Picture& picture, std::uint64_t retrace_number) {
    if (!presenter_ || picture == shown_) return false;
    shown_ = picture;
    draw_and_present(retrace_number);
    return true;
  }

  bool shows_pictures() const { return presenter_ != nullptr; }

  // How often the display shows a new picture.
  Clock::duration refresh_period() const {
    SDL_DisplayMode mode{};
    const bool known = SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0;
    return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
           (known ? mode.refresh_rate : kCommonRefreshHz);
  }

  // Draws again what the window shows, after its size changed or it was uncovered.
  void refresh() {
    if (!presenter_) return;
    presenter_->redraw();
    presenter_->present();
  }

  void toggle_fullscreen() { set_fullscreen(!fullscreen_); }

 private:
  // A window larger than the desktop would show only part of the picture.
  static Size window_size(const WindowOptions& options) {
    const Size desktop = desktop_size();
    if (options.scale <= 0) return default_window_size(options.shape, desktop);
    const Size asked = window_size_for_scale(options.shape, options.scale);
    const Size size = window_size_within(options.shape, options.scale, desktop);
    if (size != asked) {
      options.tell_user("a " + describe(asked) + " window does not fit the " + describe(desktop) +
                        " desktop: opening " + describe(size) + " instead");
    }
    return size;
  }
  static std::string describe(Size size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

  // Where no window manager answers a fullscreen request (a bare X server, a
  // kiosk), the window keeps its size while SDL reports the desktop's, and the
  // picture would be laid out for a window it is not drawn in. So the window
  // covers the desktop by itself first, and takes its old place back itself.
  void set_fullscreen(bool on) {
    SDL_Window* window = window_.get();
    if (on) {
      SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
      SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
      SDL_Rect desktop{};
      if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &desktop) == 0) {
        SDL_SetWindowPosition(window, desktop.x, desktop.y);
        SDL_SetWindowSize(window, desktop.w, desktop.h);
      }
      SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      SDL_SetWindowFullscreen(window, 0);
      SDL_SetWindowSize(window, windowed_.w, windowed_.h);
      move_to(windowed_.x, windowed_.y);
    }
    fullscreen_ = on;
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
  }

  // Some window managers put the frame, not the window, where it is asked to
  // go: a second move takes that offset back.
  void move_to(int x, int y) {
    SDL_Window* window = window_.get();
    SDL_SetWindowPosition(window, x, y);
    int got_x = x;
    int got_y = y;
    SDL_GetWindowPosition(window, &got_x, &got_y);
    if (got_x != x || got_y != y) SDL_SetWindowPosition(window, 2 * x - got_x, 2 * y - got_y);
  }

  void draw_and_present(std::uint64_t retrace_number) {
    presenter_->draw(shown_);
    presenter_->present();
    if (log_ != nullptr) log_->presented(retrace_number, Clock::now());
  }

  TimingLog* log_;
  bool fullscreen_ = false;
  SDL_Rect windowed_{};  // the window's place before it went fullscreen
  WindowHandle window_;
  RendererHandle renderer_;
  std::unique_ptr<Presenter> presenter_;
  Picture shown_;
};

// What the user asked for through the window.
enum class Request { None, Stop };

Request handle_events(HostWindow& window, WindowKeys& keys) {
  Request request = Request::None;
  bool refresh = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) {
    if (event.type == SDL_QUIT) {
      request = Request::Stop;
    } else if (event.type == SDL_WINDOWEVENT) {
      const Uint8 what = event.window.event;
      if (what == SDL_WINDOWEVENT_CLOSE) request = Request::Stop;
      if (what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_EXPOSED) refresh = true;
    } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
      if (is_fullscreen_toggle(event.key.keysym)) {
        window.toggle_fullscreen();
      } else if (!is_modifier(event.key.keysym.scancode)) {
        keys.press();
      }
    }
  }
  if (refresh) window.refresh();
  return request;
}

// One run of the program on a thread of its own, paced to the steady clock.
// Leaving the scope early (the window failed) stops the run and waits for
// its thread.
class ProgramThread final : public Host {
 public:
  ProgramThread(const PcProgram& program, const PcConfig& config, bool shows_pictures, TimingLog* log)
      : console_(keys_), shows_pictures_(shows_pictures), log_(log) {
    thread_ = std::thread([this, &program, config] { run(program, config); });
  }
  ~ProgramThread() override {
    if (!thread_.joinable()) return;
    stop();
    thread_.join();
  }
  ProgramThread(const ProgramThread&) = delete;
  ProgramThread& operator=(const ProgramThread&) = delete;

  LatestFrame& latest() { return latest_; }
  WindowKeys& keys() { return keys_; }

  void stop() {
    real_clock_.request_stop();
    keys_.close();
  }

  // After latest() has reported the end: the program's exit code.
  int exit_code() {
    thread_.join();
    if (failure_) std::rethrow_exception(failure_);
    return exit_code_;
  }

  RealClock* real_clock() override { return &real_clock_; }
  bool stop_requested() override { return real_clock_.stop_requested(); }
  Console& console() override { return console_; }
  void show_retrace(const FrameView& frame, std::int64_t due_ns) override {
    if (log_ != nullptr) {
      const FrameCrcs crcs = frame_crcs(frame);
      log_->retrace_started(frame.retrace_number, time_point_of(due_ns), Clock::now(), crcs.screen, crcs.dac);
    }
    if (shows_pictures_) latest_.on_retrace_start(frame);
  }
  void show_drawn(const FrameView& frame) override {
    latest_.show(frame.retrace_number, frame.mode, frame.screen, frame.dac);
  }

 private:
  static Clock::time_point time_point_of(std::int64_t ns) {
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(ns)));
  }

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
  LatestFrame latest_;
  WindowKeys keys_;
  WindowConsole console_;
  bool shows_pictures_;
  TimingLog* log_;
  int exit_code_ = 0;
  std::exception_ptr failure_;
  std::thread thread_;
};

struct RunOutcome {
  int exit_code;
  bool stopped;
};

// Shows the run's latest picture at most once per display refresh (a vsync
// that blocks keeps to that by itself), looking at the window's events at
// least every event interval, until the run ends.
RunOutcome play_once(const PcProgram& program, const PcConfig& config, HostWindow& window, StopSignals& signals,
                     TimingLog* log) {
  ProgramThread run(program, config, window.shows_pictures(), log);
  const Clock::duration period = window.refresh_period() - kPresentSlack;
  const Clock::duration event_interval = window.shows_pictures() ? kEventInterval : kUnseenEventInterval;
  bool stopped = false;
  Picture picture;
  std::uint64_t retrace_number = 0;
  bool waiting_to_be_shown = false;
  Clock::time_point next_present = Clock::now();
  for (;;) {
    const bool stop_asked = handle_events(window, run.keys()) == Request::Stop;
    if ((stop_asked || signals.requested()) && !stopped) {
      stopped = true;
      run.stop();
    }
    const Clock::time_point events_due = Clock::now() + event_interval;
    const Clock::time_point deadline = waiting_to_be_shown ? std::min(next_present, events_due) : events_due;
    const LatestFrame::Wait got = run.latest().take_newer(picture, retrace_number, deadline);
    if (got == LatestFrame::Wait::Finished) break;
    if (got == LatestFrame::Wait::NewPicture) waiting_to_be_shown = true;
    if (waiting_to_be_shown && Clock::now() >= next_present) {
      if (window.show(picture, retrace_number)) next_present = Clock::now() + period;
      waiting_to_be_shown = false;
    }
  }
  return {run.exit_code(), stopped};
}

int play_in_window(const PcProgram& program, const PcConfig& config, const WindowOptions& options,
                   const SdlVideo& video, StopSignals& signals) {
  HostWindow window(options, video.shows_pictures());
  for (;;) {
    const RunOutcome outcome = play_once(program, config, window, signals, options.timing_log);
    if (!options.loop || outcome.stopped || outcome.exit_code != 0) return outcome.exit_code;
  }
}

// What to do about it, for the user: DISPLAY may be missing or name a display that is not there.
std::string no_display_hint() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "no display found; set DISPLAY, or use 'relief-tool record'";
  return "cannot open display '" + std::string(display) + "'; check DISPLAY, or use 'relief-tool record'";
}

}  // namespace

int run_in_window(const PcProgram& program, const PcConfig& config, const WindowOptions& options) {
  const ScopedSignalDisposition ignore_ctrl_c(SIGINT, SIG_IGN);
  {
    // SIGTERM and SIGHUP, blocked in every thread (made before any other
    // starts) and read from a descriptor, end the run the way closing the
    // window does: cleanly, with the terminal's mode restored.
    StopSignals signals({SIGTERM, SIGHUP});
    const SdlVideo video;
    if (video.has_display()) return play_in_window(program, config, options, video, signals);
  }
  options.tell_user(no_display_hint());
  return run_on_terminal_only(program, config);
}

}  // namespace relief
