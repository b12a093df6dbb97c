// The window host: a program on an emulated PC on the real clock, its display
// shown in an SDL2 window. SDL runs on the calling (main) thread and the
// program on a thread of its own, so that neither the display's rate nor its
// vsync ever slows the program's timeline.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/emulated_pc.h"
#include "platform/hosts/host.h"
#include "platform/hosts/window/layout.h"
#include "platform/hosts/window/window_error.h"

namespace relief {

// Watches the runs in a window, for whoever measures them; called from the
// program's thread and the window's. Every part does nothing by default.
class WindowRunObserver {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~WindowRunObserver() = default;
  // A run's emulated power-on happened at `origin`.
  virtual void run_started(Clock::time_point /*origin*/) {}
  // The program ended (endProgram, its error report, or a stop).
  virtual void run_ended(Clock::time_point /*when*/) {}
  // Retrace start `frame` was due at `due` and reached the host at `reached`.
  virtual void retrace_started(const FrameView& /*frame*/, Clock::time_point /*due*/, Clock::time_point /*reached*/) {}
  // A picture from retrace `retrace_number` (0: before the first) reached the screen.
  virtual void presented(std::uint64_t /*retrace_number*/, Clock::time_point /*when*/) {}
};

struct WindowOptions {
  PictureShape shape;
  bool fullscreen = false;
  // The window this many times the picture's base size; 0: the largest that fits the desktop.
  int scale = 0;
  // Play the program again and again, until the window is closed or a run fails.
  bool loop = false;
  WindowRunObserver* observer = nullptr;
  // Esc and q end the run, as closing the window does (the intro itself reads no keys).
  bool stop_keys = false;
  // Says a line to the user (on standard error): why the window is smaller
  // than asked, or that there is no display.
  std::function<void(const std::string&)> tell_user = [](const std::string&) {};
  // What else the user can do without a display, said after the hint that
  // there is none ("use ..."); the caller's to say.
  std::string no_display_advice;
};

// Runs `program` until it ends, its window is closed, or SIGTERM or SIGHUP
// comes (Ctrl-C is ignored); returns its exit code, 0 when stopped. Where
// there is no display (SDL falls back to its invisible "offscreen" driver
// without being asked to through SDL_VIDEODRIVER), the adapter has no mode 13.
// Throws WindowError when the window cannot be made or drawn.
int run_in_window(const PcProgram& program, const PcConfig& config, const WindowOptions& options);

}  // namespace relief
