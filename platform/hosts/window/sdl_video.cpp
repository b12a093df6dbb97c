// Starting SDL's video without its signal handlers, and asking what it found.
#include "platform/hosts/window/sdl_video.h"

#include <cstdlib>

#include "platform/hosts/window/sdl_support.h"

namespace relief {

SdlVideo::SdlVideo() {
  // SIGINT must stay ignored and SIGTERM is ours: SDL installs no handlers.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  skip_unreachable_wayland();
  initialised_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  if (!initialised_ && driver_chosen()) throw_sdl_error("cannot start the video driver");
}

SdlVideo::~SdlVideo() {
  if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

bool SdlVideo::has_display() const { return initialised_ && (driver_chosen() || driver() != "offscreen"); }

bool SdlVideo::shows_pictures() const { return driver() != "dummy"; }

bool SdlVideo::driver_chosen() {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  return chosen != nullptr && *chosen != '\0';
}

// Without its socket's folder Wayland cannot be reached, and libwayland
// says so on standard error before SDL moves on: leave it out of the search.
void SdlVideo::skip_unreachable_wayland() {
  const bool reachable = std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr;
  if (driver_chosen() || reachable) return;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
}

std::string_view SdlVideo::driver() {
  const char* name = SDL_GetCurrentVideoDriver();
  return name != nullptr ? name : "";
}

}  // namespace relief
