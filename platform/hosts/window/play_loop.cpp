// The play loop: the window's events, and each run's latest picture shown at
// most once per display refresh, on the main thread.
#include "platform/hosts/window/play_loop.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/hosts/realtime/program_thread.h"
#include "platform/hosts/realtime/stop_keys.h"
#include "platform/hosts/window/display_window.h"
#include "platform/hosts/window/sdl_support.h"
#include "platform/hosts/window/window_console.h"

namespace relief {

namespace {

using Clock = std::chrono::steady_clock;

// How long the window's thread waits for a picture before it looks at its
// events again; longer when the window shows nothing, so that there is
// nothing to keep up with but a close request.
constexpr auto kEventInterval = std::chrono::milliseconds(10);
constexpr auto kUnseenEventInterval = std::chrono::milliseconds(50);
// A present may come this much before its display period is over, so that a
// vsync that wakes a little early does not make it skip a refresh.
constexpr auto kPresentSlack = std::chrono::milliseconds(2);

bool is_modifier(SDL_Scancode key) {
  return (key >= SDL_SCANCODE_LCTRL && key <= SDL_SCANCODE_RGUI) || key == SDL_SCANCODE_CAPSLOCK ||
         key == SDL_SCANCODE_NUMLOCKCLEAR || key == SDL_SCANCODE_SCROLLLOCK || key == SDL_SCANCODE_MODE;
}

bool is_fullscreen_toggle(const SDL_Keysym& key) {
  const bool enter = key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER;
  return key.sym == SDLK_F11 || (enter && (key.mod & KMOD_ALT) != 0);
}

// The key as a terminal would send it (Ctrl-C as its control byte), for the
// stop keys; a key with Alt or the logo key held stops nothing.
StopKey stop_key_in_window(const SDL_Keysym& key) {
  if ((key.mod & (KMOD_ALT | KMOD_GUI)) != 0 || key.sym < 0 || key.sym > 0x7f) return StopKey::None;
  const char typed = static_cast<char>(key.sym);
  if ((key.mod & KMOD_CTRL) == 0) return stop_key_of(typed);
  return typed == 'c' ? StopKey::Interrupt : StopKey::None;
}

// What the user asked for through the window: nothing, or a stop by a key
// (None when closed) with its exit code.
struct Request {
  bool stop = false;
  int exit_code = 0;
};

Request handle_events(DisplayWindow& window, KeyRelay& keys, const WindowOptions& options) {
  Request request;
  bool refresh = false;
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) {
    if (event.type == SDL_QUIT) {
      request.stop = true;
    } else if (event.type == SDL_WINDOWEVENT) {
      const Uint8 what = event.window.event;
      if (what == SDL_WINDOWEVENT_CLOSE) request.stop = true;
      if (what == SDL_WINDOWEVENT_SIZE_CHANGED || what == SDL_WINDOWEVENT_EXPOSED) refresh = true;
    } else if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
      if (is_fullscreen_toggle(event.key.keysym)) {
        window.toggle_fullscreen();
      } else if (const StopKey stop = stop_key_in_window(event.key.keysym);
                 (stop == StopKey::Quit && options.stop_keys) || (stop == StopKey::Interrupt && options.interruptible)) {
        request = {.stop = true, .exit_code = options.interruptible ? stopped_exit_code(stop) : 0};
      } else if (!is_modifier(event.key.keysym.scancode)) {
        keys.press();
      }
    }
  }
  if (refresh) window.refresh();
  return request;
}

struct RunOutcome {
  int exit_code;
  bool stopped;
};

// Shows the run's latest picture at most once per display refresh (a vsync
// that blocks keeps to that by itself), looking at the window's events at
// least every event interval, until the run ends.
RunOutcome play_once(const PcProgram& program, const PcConfig& config, DisplayWindow& window, HostSignals& signals,
                     const WindowOptions& options) {
  ProgramThread run(program, config,
                    {.shows_pictures = window.shows_pictures(),
                     .last_picture = LastPicture::Dropped,
                     .observer = options.observer,
                     .make_console = [&options](KeyRelay& keys) {
                       return std::make_unique<WindowConsole>(keys, STDIN_FILENO, options.explain_report);
                     }});
  const Clock::duration period = window.refresh_period() - kPresentSlack;
  const Clock::duration event_interval = window.shows_pictures() ? kEventInterval : kUnseenEventInterval;
  std::optional<int> stopped;
  DisplayFrame frame;
  std::uint64_t retrace_number = 0;
  bool waiting_to_be_shown = false;
  Clock::time_point next_present = Clock::now();
  for (;;) {
    const Request request = handle_events(window, run.keys(), options);
    while (signals.take() != 0) {
    }
    if ((request.stop || signals.stop_requested()) && !stopped) {
      const bool by_signal = signals.stop_requested() && options.interruptible;
      stopped = by_signal ? stopped_exit_code(signals.stop_signal()) : request.exit_code;
      run.stop();
    }
    const Clock::time_point events_due = Clock::now() + event_interval;
    const Clock::time_point deadline = waiting_to_be_shown ? std::min(next_present, events_due) : events_due;
    const LatestFrame::Wait got = run.latest().take_newer(frame, retrace_number, deadline);
    if (got == LatestFrame::Wait::Finished) break;
    if (got == LatestFrame::Wait::NewPicture) waiting_to_be_shown = true;
    if (waiting_to_be_shown && Clock::now() >= next_present) {
      if (window.show(frame, retrace_number)) next_present = Clock::now() + period;
      waiting_to_be_shown = false;
    }
  }
  const int exit_code = run.exit_code();
  return {stopped.value_or(exit_code), stopped.has_value()};
}

}  // namespace

int play_in_window(const PcProgram& program, const PcConfig& config, const WindowOptions& options,
                   const SdlVideo& video, HostSignals& signals) {
  DisplayWindow window(options, video.shows_pictures());
  for (;;) {
    const RunOutcome outcome = play_once(program, config, window, signals, options);
    if (!options.loop || outcome.stopped || outcome.exit_code != 0) return outcome.exit_code;
  }
}

}  // namespace relief
