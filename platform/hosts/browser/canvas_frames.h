// What the page gets of the display: each retrace start's trace line
// ("<n> <screen crc> <dac crc>"), and pictures for the canvas, each with the
// real moment it is due. The browser composites the canvas at its own rate;
// nothing it does sets the intro's time. A picture the canvas shows already
// (a fade's hold, the text screens) goes as "unchanged", and the page spares
// the canvas the same pixels again.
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
  // False when the picture is the one sent last.
  bool fill(const FrameView& view);

  FrameCrcSequence crcs_;
  DisplayFrame frame_;
  DisplayFrame sent_;
  bool has_sent_ = false;

  // Red, green, blue, opaque bytes, the canvas's own pixel layout: one
  // little-endian word a pixel.
  std::array<std::uint32_t, kScreenBytes> rgba_{};
};

}  // namespace relief
