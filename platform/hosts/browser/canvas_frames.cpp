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

void CanvasFrames::on_retrace_start(const FrameView& frame) {
  const double started_ms = emscripten_get_now();
  const auto retrace = static_cast<int>(frame.retrace_number);
  relief_page_line(retrace, crc32_of(frame.screen), crc32_of(frame.dac));
  if (pacing_ == nullptr) return;
  fill(frame.mode, frame.screen, frame.dac);
  relief_page_picture(rgba_.data(), retrace, pacing_->real_time_of(frame.time), started_ms);
}

void CanvasFrames::show_now(const VgaAdapter& adapter) {
  fill(adapter.mode(), adapter.screen(), adapter.dac());
  // Not a retrace start: no moment was due.
  relief_page_picture(rgba_.data(), static_cast<int>(adapter.retraces_started()), -1, emscripten_get_now());
}

void CanvasFrames::fill(VideoMode mode, std::span<const std::uint8_t, kScreenBytes> screen,
                        std::span<const std::uint8_t, kDacLevels> dac) {
  // A text screen holds no picture: the page shows it black, as a recording does.
  if (mode != VideoMode::Graphics320x200) {
    for (std::size_t i = 0; i < kScreenBytes; ++i) {
      rgba_[4 * i] = rgba_[4 * i + 1] = rgba_[4 * i + 2] = 0;
      rgba_[4 * i + 3] = kOpaque;
    }
    return;
  }
  std::array<std::uint8_t, kDacLevels> colours{};
  for (std::size_t i = 0; i < kDacLevels; ++i) colours[i] = dac_level_to_8bit(dac[i]);
  for (std::size_t i = 0; i < kScreenBytes; ++i) {
    const std::size_t entry = 3 * std::size_t{screen[i]};
    rgba_[4 * i] = colours[entry];
    rgba_[4 * i + 1] = colours[entry + 1];
    rgba_[4 * i + 2] = colours[entry + 2];
    rgba_[4 * i + 3] = kOpaque;
  }
}

}  // namespace relief
