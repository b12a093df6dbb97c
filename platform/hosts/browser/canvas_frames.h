// What the page gets of the display: each retrace start's trace line
// ("<n> <screen crc> <dac crc>"), and pictures for the canvas, each with the
// real moment it is due. The browser composites the canvas at its own rate;
// nothing it does sets the intro's time.
#pragma once

#include <array>
#include <cstdint>

#include "platform/display/display_frame.h"
#include "platform/display/frame_crcs.h"

namespace relief {

class CanvasFrames {
 public:
  void send_line(const FrameView& frame);
  // `due_ms` on performance.now(); a negative one draws at once.
  void send_picture(const FrameView& frame, double due_ms);

 private:
  void fill(const FrameView& view);

  FrameCrcSequence crcs_;
  DisplayFrame frame_;

  // Red, green, blue, opaque: the canvas's own pixel layout.
  std::array<std::uint8_t, kScreenBytes * 4> rgba_{};
};

}  // namespace relief
