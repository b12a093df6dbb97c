// The yardstick for the window host: a bare SDL2 loop that presents 412
// frames of 320 x 200 at 70.0863 Hz, stretched to a window of the given size,
// with the same renderer choice and nothing else. Writes "present <n> <ns>"
// lines (steady clock) to the timing log, like relief-tool play.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kFrames = 412;
constexpr int kWidth = 320;
constexpr int kHeight = 200;
// 800 x 449 dots of the 25.175 MHz dot clock.
constexpr std::chrono::nanoseconds kFramePeriod(14'268'123);

// A picture that changes every frame, as the sweep and the fades do.
void paint(std::vector<std::uint32_t>& pixels, int frame) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto level = static_cast<std::uint32_t>((x + y + frame) & 0xFF);
      pixels[static_cast<std::size_t>(y * kWidth + x)] = 0xFF000000 | level << 16 | level << 8 | level;
    }
  }
}

int fail(const char* what) {
  std::fprintf(stderr, "bare_sdl_loop: %s: %s\n", what, SDL_GetError());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bare_sdl_loop WIDTH HEIGHT TIMING_LOG\n");
    return 2;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("cannot start SDL");
  SDL_Window* window = SDL_CreateWindow("bare loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE);
  if (window == nullptr) return fail("cannot open the window");
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) return fail("cannot make a renderer");
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
  if (texture == nullptr) return fail("cannot make a texture");

  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  std::vector<std::chrono::steady_clock::time_point> presented;
  presented.reserve(kFrames);
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event) == 1) {
    }
    paint(pixels, frame);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    presented.push_back(std::chrono::steady_clock::now());
    std::this_thread::sleep_until(start + kFramePeriod * (frame + 1));
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();

  std::ofstream log(argv[3]);
  for (std::size_t i = 0; i < presented.size(); ++i) {
    log << "present " << i + 1 << ' '
        << std::chrono::duration_cast<std::chrono::nanoseconds>(presented[i].time_since_epoch()).count() << '\n';
  }
  return log ? 0 : 1;
}
