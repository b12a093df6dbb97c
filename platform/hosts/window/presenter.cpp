// The two-stage drawing of a picture. The first stage runs on the CPU,
// straight into the texture of the second: where rendering is done in
// software (Xvfb, no GPU), a render pass into a target texture costs more
// than the whole of the rest. Only the letterbox bars are painted black, not
// the whole window, for the same reason.
#include "platform/hosts/window/presenter.h"

#include <algorithm>
#include <cstring>

namespace relief {

namespace {

// A renderer that states no limit takes any size we would ask for.
constexpr int kUnstatedTextureLimit = 16384;

void check(int sdl_result, const char* what) {
  if (sdl_result != 0) throw_sdl_error(what);
}

// The first 32-bit RGB layout the renderer takes as it is: byte order R, G,
// B, A is the fast path of software OpenGL.
Uint32 native_format(const SDL_RendererInfo& info) {
  for (const Uint32 preferred : {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888}) {
    const auto* end = info.texture_formats + info.num_texture_formats;
    if (std::find(info.texture_formats, end, preferred) != end) return preferred;
  }
  return SDL_PIXELFORMAT_ARGB8888;
}

// The rectangles of `output` that the picture leaves uncovered.
std::vector<SDL_Rect> letterbox_bars(Size output, PictureRect place) {
  std::vector<SDL_Rect> bars;
  const auto add = [&bars](int x, int y, int w, int h) {
    if (w > 0 && h > 0) bars.push_back({x, y, w, h});
  };
  add(0, 0, output.width, place.y);
  add(0, place.y + place.height, output.width, output.height - place.y - place.height);
  add(0, place.y, place.x, place.height);
  add(place.x + place.width, place.y, output.width - place.x - place.width, place.height);
  return bars;
}

}  // namespace

Presenter::Presenter(SDL_Renderer& renderer, PictureShape shape) : renderer_(renderer), shape_(shape) {
  SDL_RendererInfo info{};
  check(SDL_GetRendererInfo(&renderer_, &info), "cannot query the renderer");
  texture_limit_ = {info.max_texture_width > 0 ? info.max_texture_width : kUnstatedTextureLimit,
                    info.max_texture_height > 0 ? info.max_texture_height : kUnstatedTextureLimit};
  format_.reset(SDL_AllocFormat(native_format(info)));
  if (!format_) throw_sdl_error("cannot describe the pixel format");
}

void Presenter::draw(const DisplayFrame& frame) {
  frame_ = frame;
  const Size size = upscaled_size(picture_placement(shape_, output_size()), texture_limit_);
  if (upscaled_ && size == upscaled_size_) {
    upscale();
  } else {
    fit_upscaled(size);
  }
  redraw();
}

void Presenter::redraw() {
  check(SDL_SetRenderDrawColor(&renderer_, 0, 0, 0, 255), "cannot choose black");
  const Size output = output_size();
  const PictureRect place = picture_placement(shape_, output);
  fit_upscaled(upscaled_size(place, texture_limit_));
  const std::vector<SDL_Rect> bars = letterbox_bars(output, place);
  if (!bars.empty()) {
    check(SDL_RenderFillRects(&renderer_, bars.data(), static_cast<int>(bars.size())), "cannot draw the bars");
  }
  const SDL_Rect destination{place.x, place.y, place.width, place.height};
  check(SDL_RenderCopy(&renderer_, upscaled_.get(), nullptr, &destination), "cannot draw the picture");
}

void Presenter::present() { SDL_RenderPresent(&renderer_); }

Size Presenter::output_size() const {
  Size size;
  check(SDL_GetRendererOutputSize(&renderer_, &size.width, &size.height), "cannot query the window size");
  return size;
}

// Makes the upscaled texture `size` and fills it, when it is not that size yet.
void Presenter::fit_upscaled(Size size) {
  if (upscaled_ && size == upscaled_size_) return;
  upscaled_.reset(
      SDL_CreateTexture(&renderer_, format_->format, SDL_TEXTUREACCESS_STREAMING, size.width, size.height));
  if (!upscaled_) {
    throw_sdl_error("cannot make a " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                    " texture");
  }
  check(SDL_SetTextureScaleMode(upscaled_.get(), SDL_ScaleModeLinear), "cannot set texture scaling");
  upscaled_size_ = size;
  row_.resize(static_cast<std::size_t>(size.width));
  upscale();
}

// Each picture row is widened by repeating its pixels, then repeated as a whole.
void Presenter::upscale() {
  std::array<std::uint32_t, kDacEntries> colours{};
  for (std::size_t entry = 0; entry < kDacEntries; ++entry) {
    const std::uint8_t* rgb = &frame_.colours[3 * entry];
    colours[entry] = SDL_MapRGBA(format_.get(), rgb[0], rgb[1], rgb[2], 255);
  }
  const int across = upscaled_size_.width / kScreenWidth;
  const int down = upscaled_size_.height / kScreenHeight;
  const std::size_t row_bytes = row_.size() * sizeof(std::uint32_t);
  void* locked = nullptr;
  int pitch_bytes = 0;
  check(SDL_LockTexture(upscaled_.get(), nullptr, &locked, &pitch_bytes), "cannot fill a texture");
  auto* const texels = static_cast<std::uint8_t*>(locked);
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::uint8_t* const source = &frame_.pixels[static_cast<std::size_t>(y) * kScreenWidth];
    for (int x = 0; x < kScreenWidth; ++x) {
      std::fill_n(row_.begin() + x * across, across, colours[source[x]]);
    }
    for (int copy = 0; copy < down; ++copy) {
      std::memcpy(texels + static_cast<std::ptrdiff_t>(y * down + copy) * pitch_bytes, row_.data(), row_bytes);
    }
  }
  SDL_UnlockTexture(upscaled_.get());
}

}  // namespace relief
