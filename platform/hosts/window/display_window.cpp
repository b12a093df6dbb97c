// The window, its size and place, and presenting.
#include "platform/hosts/window/display_window.h"

#include <string>

namespace relief {

namespace {

// The refresh rate of a display that does not tell its own.
constexpr int kCommonRefreshHz = 60;

Size desktop_size() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) return {usable.w, usable.h};
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) return {mode.w, mode.h};
  throw_sdl_error("cannot find the desktop's size");
}

std::string describe(Size size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

}  // namespace

DisplayWindow::DisplayWindow(const WindowOptions& options, bool shows_pictures) : observer_(options.observer) {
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

bool DisplayWindow::show(const DisplayFrame& frame, std::uint64_t retrace_number) {
  if (!presenter_ || frame == shown_) return false;
  shown_ = frame;
  draw_and_present(retrace_number);
  return true;
}

DisplayWindow::Clock::duration DisplayWindow::refresh_period() const {
  SDL_DisplayMode mode{};
  const bool known = SDL_GetWindowDisplayMode(window_.get(), &mode) == 0 && mode.refresh_rate > 0;
  return std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)) /
         (known ? mode.refresh_rate : kCommonRefreshHz);
}

void DisplayWindow::refresh() {
  if (!presenter_) return;
  presenter_->redraw();
  presenter_->present();
}

// A window larger than the desktop would show only part of the picture.
Size DisplayWindow::window_size(const WindowOptions& options) {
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

// Where no window manager answers a fullscreen request (a bare X server, a
// kiosk), the window keeps its size while SDL reports the desktop's, and the
// picture would be laid out for a window it is not drawn in. So the window
// covers the desktop by itself first, and takes its old place back itself.
void DisplayWindow::set_fullscreen(bool on) {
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
void DisplayWindow::move_to(int x, int y) {
  SDL_Window* window = window_.get();
  SDL_SetWindowPosition(window, x, y);
  int got_x = x;
  int got_y = y;
  SDL_GetWindowPosition(window, &got_x, &got_y);
  if (got_x != x || got_y != y) SDL_SetWindowPosition(window, 2 * x - got_x, 2 * y - got_y);
}

void DisplayWindow::draw_and_present(std::uint64_t retrace_number) {
  presenter_->draw(shown_);
  presenter_->present();
  if (observer_ != nullptr) observer_->presented(retrace_number, Clock::now());
}

}  // namespace relief
