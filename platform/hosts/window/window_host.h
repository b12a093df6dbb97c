// The window host: a program on an emulated PC on the real clock, its display
// shown in an SDL2 window. SDL runs on the calling (main) thread and the
// program on a thread of its own, so that neither the display's rate nor its
// vsync ever slows the program's timeline.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/emulated_pc.h"
#include "platform/hosts/host.h"
#include "platform/hosts/realtime/run_observer.h"
#include "platform/hosts/window/layout.h"
#include "platform/hosts/window/window_error.h"

namespace relief {

struct WindowOptions {
  PictureShape shape;
  bool fullscreen = false;
  // The window this many times the picture's base size; 0: the largest that fits the desktop.
  int scale = 0;
  // Play the program again and again, until the window is closed or a run fails.
  bool loop = false;
  RunObserver* observer = nullptr;
  // Esc and q end the run, as closing the window does (the intro itself reads no keys).
  bool stop_keys = false;
  // The tool's conventions: Ctrl-C (in the window, or SIGINT) ends the run
  // too, and a run stopped by signal N exits 128 + N (130 for Ctrl-C). The
  // intro ignores Ctrl-C, and a stop ends it with 0.
  bool interruptible = false;
  // Says a line to the user (on standard error): why the window is smaller
  // than asked, or that there is no display.
  std::function<void(const std::string&)> tell_user = [](const std::string&) {};
  // What else the user can do without a display, said after the hint that
  // there is none ("use ..."); the caller's to say.
  std::string no_display_advice;
  // Where there is no display (none named, or one that cannot be opened):
  // plays there instead of the terminal alone, told why ("cannot open
  // display ':99'"); returns the exit code.
  std::function<int(const std::string& why)> play_without_display;
  // The plain reason for the run-time's error report (its text given), said
  // to the user before its key wait; none when empty.
  std::function<std::string(std::string_view report)> explain_report;
};

// Runs `program` until it ends, its window is closed, or SIGTERM or SIGHUP
// comes (Ctrl-C is ignored unless `interruptible`); returns its exit code, 0
// when stopped (but see `interruptible`). Where
// there is no display (SDL falls back to its invisible "offscreen" driver
// without being asked to through SDL_VIDEODRIVER), the adapter has no mode 13.
// Throws WindowError when the window cannot be made or drawn.
int run_in_window(const PcProgram& program, const PcConfig& config, const WindowOptions& options);

}  // namespace relief
