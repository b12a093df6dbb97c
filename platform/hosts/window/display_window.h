// The SDL window a run is shown in, and what it shows: sized to the desktop,
// letterboxed, fullscreen on request.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "platform/display/display_frame.h"
#include "platform/hosts/window/presenter.h"
#include "platform/hosts/window/sdl_support.h"
#include "platform/hosts/window/window_host.h"

namespace relief {

class DisplayWindow {
 public:
  using Clock = std::chrono::steady_clock;

  // Opens the window, showing the empty text screen a program starts on; a
  // window that `shows_pictures` false draws nothing. Throws WindowError.
  DisplayWindow(const WindowOptions& options, bool shows_pictures);

  // Shows `frame` unless the window shows it already; true when it presented.
  bool show(const DisplayFrame& frame, std::uint64_t retrace_number);
  bool shows_pictures() const { return presenter_ != nullptr; }
  // How often the display shows a new picture.
  Clock::duration refresh_period() const;
  // Draws again what the window shows, after its size changed or it was uncovered.
  void refresh();
  void toggle_fullscreen() { set_fullscreen(!fullscreen_); }

 private:
  static Size window_size(const WindowOptions& options);
  void set_fullscreen(bool on);
  void move_to(int x, int y);
  void draw_and_present(std::uint64_t retrace_number);

  RunObserver* observer_;
  bool fullscreen_ = false;
  SDL_Rect windowed_{};  // the window's place before it went fullscreen
  WindowHandle window_;
  RendererHandle renderer_;
  std::unique_ptr<Presenter> presenter_;
  DisplayFrame shown_;
};

}  // namespace relief
