// The page's frame sink: each retrace start's picture drawn on the canvas at
// once, and its trace line ("<n> <screen crc> <dac crc>") handed to the page.
// The browser composites the canvas at its own rate; nothing it does sets
// the intro's time.
#pragma once

#include <array>
#include <cstdint>

#include "platform/hosts/browser/paced_clock.h"
#include "platform/vga/vga_adapter.h"

namespace relief {

class CanvasFrames final : public FrameSink {
 public:
  // Without a clock only the lines go to the page (the virtual-time trace);
  // with one, pictures too, each with the real moment it was due.
  explicit CanvasFrames(const PacedClock* pacing = nullptr) : pacing_(pacing) {}

  void on_retrace_start(const FrameView& frame) override;
  // Draws the display as it stands now, between retraces (text the BIOS drew).
  void show_now(const VgaAdapter& adapter);

 private:
  void fill(VideoMode mode, std::span<const std::uint8_t, kScreenBytes> screen,
            std::span<const std::uint8_t, kDacLevels> dac);

  const PacedClock* pacing_;
  // Red, green, blue, opaque: the canvas's own pixel layout.
  std::array<std::uint8_t, kScreenBytes * 4> rgba_{};
};

}  // namespace relief
