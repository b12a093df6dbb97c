// Draws display frames into a window's renderer in two stages: nearest neighbour to
// a whole multiple of 320 x 200 (sharp edges, even rows), then linear to the
// letterboxed place in the window (the 4:3 shape at any size).
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/display_frame.h"
#include "platform/hosts/window/layout.h"
#include "platform/hosts/window/sdl_support.h"

namespace relief {

class Presenter {
 public:
  // Throws WindowError when the renderer cannot hold the texture.
  Presenter(SDL_Renderer& renderer, PictureShape shape);

  // Draws `frame`, fitted to the renderer's current output.
  void draw(const DisplayFrame& frame);
  // Draws the last frame again, fitted to the renderer's current output.
  void redraw();
  void present();

 private:
  struct FormatDeleter {
    void operator()(SDL_PixelFormat* format) const { SDL_FreeFormat(format); }
  };

  Size output_size() const;
  void fit_upscaled(Size size);
  void upscale();

  SDL_Renderer& renderer_;
  PictureShape shape_;
  Size texture_limit_;
  // The renderer's own pixel layout, so that uploads need no conversion.
  std::unique_ptr<SDL_PixelFormat, FormatDeleter> format_;
  DisplayFrame frame_;
  TextureHandle upscaled_;
  Size upscaled_size_;
  std::vector<std::uint32_t> row_;
};

}  // namespace relief
