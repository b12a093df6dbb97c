// Colour lookup into RGBA, and the hand-over to the page's script.
#include "platform/hosts/browser/canvas_frames.h"

#include <emscripten.h>

#include "platform/display/frame_crcs.h"

// clang-format off
EM_JS(void, relief_page_line, (int retrace, unsigned screen_crc, unsigned dac_crc), {
  Module.reliefLine(retrace, screen_crc >>> 0, dac_crc >>> 0);
});
// A null `rgba`: the picture is the one sent last.
EM_JS(void, relief_page_picture, (const void* rgba, int retrace, double due_ms, double started_ms), {
  Module.reliefPicture(rgba ? HEAPU8.subarray(rgba, rgba + 320 * 200 * 4) : null, retrace, due_ms, started_ms);
});
// clang-format on

namespace relief {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000U;

// Red in the lowest byte: wasm's memory is little-endian.
std::uint32_t rgba_word(const DisplayFrame& frame, std::size_t entry) {
  return kOpaque | std::uint32_t{frame.colours[3 * entry]} | std::uint32_t{frame.colours[3 * entry + 1]} << 8 |
         std::uint32_t{frame.colours[3 * entry + 2]} << 16;
}

}  // namespace

void CanvasFrames::send_line(const FrameView& frame) {
  const FrameCrcs crcs = crcs_.next(frame);
  relief_page_line(static_cast<int>(frame.retrace_number), crcs.screen, crcs.dac);
}

void CanvasFrames::send_picture(const FrameView& frame, double due_ms) {
  const double started_ms = emscripten_get_now();
  const bool changed = fill(frame);
  relief_page_picture(changed ? rgba_.data() : nullptr, static_cast<int>(frame.retrace_number), due_ms, started_ms);
}

bool CanvasFrames::fill(const FrameView& view) {
  frame_.show(view);
  if (has_sent_ && frame_ == sent_) return false;
  sent_ = frame_;
  has_sent_ = true;
  std::array<std::uint32_t, kDacEntries> words{};
  for (std::size_t entry = 0; entry < words.size(); ++entry) words[entry] = rgba_word(frame_, entry);
  for (std::size_t i = 0; i < kScreenBytes; ++i) rgba_[i] = words[frame_.pixels[i]];
  return true;
}

}  // namespace relief
