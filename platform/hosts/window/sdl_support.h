// Owning handles for SDL objects and the error the window host reports.
#pragma once

#include <SDL.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace relief {

// The window could not be made or drawn: a clear message, a non-zero exit.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "<what>: <SDL's last error>", thrown.
[[noreturn]] inline void throw_sdl_error(const std::string& what) {
  throw WindowError(what + ": " + SDL_GetError());
}

struct SdlDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

using WindowHandle = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlDeleter>;

}  // namespace relief
