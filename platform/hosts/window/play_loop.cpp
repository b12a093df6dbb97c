// The play loop: the window's events, and each run's latest picture shown at
// most once per display refresh, on the main thread.
#include "platform/hosts/window/play_loop.h"

#include <algorithm>
#include <chrono>

#include "platform/hosts/window/display_window.h"
#include "platform/hosts/window/sdl_support.h"
#include "platform/hosts/window/window_run_host.h"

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

bool is_stop_key(const SDL_Keysym& key) {
  return key.sym == SDLK_ESCAPE || (key.sym == SDLK_q && (key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0);
}

// What the user asked for through the window.
enum class Request { None, Stop };

Request handle_events(DisplayWindow& window, WindowKeys& keys, bool stop_keys) {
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
      } else if (stop_keys && is_stop_key(event.key.keysym)) {
        request = Request::Stop;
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
RunOutcome play_once(const PcProgram& program, const PcConfig& config, DisplayWindow& window, StopSignals& signals,
                     const WindowOptions& options) {
  WindowRunHost run(program, config, window.shows_pictures(), options.observer);
  const Clock::duration period = window.refresh_period() - kPresentSlack;
  const Clock::duration event_interval = window.shows_pictures() ? kEventInterval : kUnseenEventInterval;
  bool stopped = false;
  DisplayFrame frame;
  std::uint64_t retrace_number = 0;
  bool waiting_to_be_shown = false;
  Clock::time_point next_present = Clock::now();
  for (;;) {
    const bool stop_asked = handle_events(window, run.keys(), options.stop_keys) == Request::Stop;
    if ((stop_asked || signals.requested()) && !stopped) {
      stopped = true;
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
  return {run.exit_code(), stopped};
}

}  // namespace

int play_in_window(const PcProgram& program, const PcConfig& config, const WindowOptions& options,
                   const SdlVideo& video, StopSignals& signals) {
  DisplayWindow window(options, video.shows_pictures());
  for (;;) {
    const RunOutcome outcome = play_once(program, config, window, signals, options);
    if (!options.loop || outcome.stopped || outcome.exit_code != 0) return outcome.exit_code;
  }
}

}  // namespace relief
