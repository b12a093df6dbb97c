// The window host's entry: signals, SDL's video, then the play loop, or the
// terminal alone where there is no display.
#include "platform/hosts/window/window_host.h"

#include <csignal>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>

#include "platform/hosts/realtime/host_signals.h"
#include "platform/hosts/terminal_only/terminal_only_host.h"
#include "platform/hosts/window/play_loop.h"
#include "platform/hosts/window/sdl_video.h"
#include "platform/posix/signals.h"

namespace relief {

namespace {

// What to do about it, for the user: DISPLAY may be missing or name a
// display that is not there; the caller's advice goes after.
std::string no_display_reason() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "no display found";
  return "cannot open display '" + std::string(display) + "'";
}

std::string no_display_hint(const std::string& advice) {
  const char* display = std::getenv("DISPLAY");
  const std::string what = display == nullptr || *display == '\0' ? "set DISPLAY" : "check DISPLAY";
  return no_display_reason() + "; " + what + (advice.empty() ? "" : ", or " + advice);
}

}  // namespace

int run_in_window(const PcProgram& program, const PcConfig& config, const WindowOptions& options) {
  // The intro ignores Ctrl-C; the tool's player stops on it.
  std::optional<ScopedSignalDisposition> ignore_ctrl_c;
  if (!options.interruptible) ignore_ctrl_c.emplace(SIGINT, SIG_IGN);
  {
    // The stop signals, blocked in every thread (made before any other
    // starts) and read from a descriptor, end the run the way closing the
    // window does: cleanly, with the terminal's mode restored.
    constexpr int kIntroStopSignals[] = {SIGTERM, SIGHUP};
    HostSignals signals(options.interruptible ? std::span<const int>(kPlayerStopSignals) : kIntroStopSignals);
    const SdlVideo video;
    if (video.has_display()) return play_in_window(program, config, options, video, signals);
  }
  if (options.play_without_display) return options.play_without_display(no_display_reason());
  options.tell_user(no_display_hint(options.no_display_advice));
  return run_on_terminal_only(program, config);
}

}  // namespace relief
