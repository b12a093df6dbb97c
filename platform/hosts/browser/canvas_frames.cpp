// Colour lookup into RGBA, and the hand-over to the page's script.
#include "platform/hosts/browser/canvas_frames.h"

#include <emscripten.h>

#include "platform/display/frame_crcs.h"

// clang-format off
EM_JS(void, relief_page_line, (int retrace, unsigned screen_crc, unsigned dac_crc), {
  Module.reliefLine(retrace, screen_crc >>> 0, dac_crc >>> 0);
});
// The subarray is a view of the program's memory, not a copy: the next fill() overwrites it, so
// the script must use or copy the pixels before then. Its length, 256,000 bytes, has to match
// rgba_.
EM_JS(void, relief_page_picture, (const void* rgba, int retrace, double due_ms, double started_ms), {
  Module.reliefPicture(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), retrace, due_ms, started_ms);
});
// clang-format on

namespace relief {

namespace {

constexpr std::uint8_t kOpaque = 255;

}  // namespace

void CanvasFrames::send_line(const FrameView& frame) {
  const FrameCrcs crcs = crcs_.next(frame);
  relief_page_line(static_cast<int>(frame.retrace_number), crcs.screen, crcs.dac);
}

void CanvasFrames::send_picture(const FrameView& frame, double due_ms) {
  // Read before fill(), so the time the page gets also covers the colour conversion.
  const double started_ms = emscripten_get_now();
  fill(frame);
  relief_page_picture(rgba_.data(), static_cast<int>(frame.retrace_number), due_ms, started_ms);
}

void CanvasFrames::fill(const FrameView& view) {
  // Must come before the loop, which reads the pixels and colours from frame_, not from the view.
  frame_.show(view);
  for (std::size_t i = 0; i < kScreenBytes; ++i) {
    // Three bytes per colour: pixel 5 takes its red, green and blue from entries 15, 16 and 17.
    const std::size_t entry = 3 * std::size_t{frame_.pixels[i]};
    rgba_[4 * i] = frame_.colours[entry];
    rgba_[4 * i + 1] = frame_.colours[entry + 1];
    rgba_[4 * i + 2] = frame_.colours[entry + 2];
    rgba_[4 * i + 3] = kOpaque;
  }
}

}  // namespace relief
