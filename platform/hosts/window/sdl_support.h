// Owning handles for SDL objects and the error the window host reports.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/hosts/window/window_error.h"

namespace relief {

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
