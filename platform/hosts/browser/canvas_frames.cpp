// Colour lookup into RGBA, and the hand-over to the page's script.
#include "platform/hosts/browser/canvas_frames.h"

#include <emscripten.h>

#include "platform/hosts/browser/crc32.h"
#include "platform/vga/dac_colour.h"

// clang-format off
EM_JS(void, relief_page_line, (int retrace, unsigned screen_crc, unsigned dac_crc), {
  Module.reliefLine(retrace, screen_crc >>> 0, dac_crc >>> 0);
});
EM_JS(void, relief_page_picture, (const void* rgba, int retrace, double due_ms, double started_ms), {
  Module.reliefPicture(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), retrace, due_ms, started_ms);
});
// clang-format on

namespace relief {

namespace {

constexpr std::uint8_t kOpaque = 255;

}  // namespace

void CanvasFrames::send_line(const FrameView& frame) {
  relief_page_line(static_cast<int>(frame.retrace_number), crc32_of(frame.screen), crc32_of(frame.dac));
}

void CanvasFrames::send_picture(const FrameView& frame, double due_ms) {
  const double started_ms = emscripten_get_now();
  fill(frame);
  relief_page_picture(rgba_.data(), static_cast<int>(frame.retrace_number), due_ms, started_ms);
}

void CanvasFrames::fill(const FrameView& frame) {
  // A text screen holds no picture: the page shows it black, as a recording does.
  if (frame.mode != VideoMode::Graphics320x200) {
    for (std::size_t i = 0; i < kScreenBytes; ++i) {
      rgba_[4 * i] = rgba_[4 * i + 1] = rgba_[4 * i + 2] = 0;
      rgba_[4 * i + 3] = kOpaque;
    }
    return;
  }
  std::array<std::uint8_t, kDacLevels> colours{};
  for (std::size_t i = 0; i < kDacLevels; ++i) colours[i] = dac_level_to_8bit(frame.dac[i]);
  for (std::size_t i = 0; i < kScreenBytes; ++i) {
    const std::size_t entry = 3 * std::size_t{frame.screen[i]};
    rgba_[4 * i] = colours[entry];
    rgba_[4 * i + 1] = colours[entry + 1];
    rgba_[4 * i + 2] = colours[entry + 2];
    rgba_[4 * i + 3] = kOpaque;
  }
}

}  // namespace relief
