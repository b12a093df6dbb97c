// Input status register 1 (3DAh, read): bit 3 is 1 during vertical retrace;
// bit 0 (display disabled) is 1 then too. Mode 13 refreshes at
// 25.175 MHz / (800 x 449) = 70.0863 Hz with a retrace of two lines.
#include "platform/vga/vga_adapter.h"

namespace relief {

namespace {
using vga_port::kVerticalRetraceBit;
constexpr std::uint8_t kDisplayDisabledBit = 0x01;

bool retrace_at(EmulatedTime time) { return time >= 0 && time % kFrameTicks < kRetraceTicks; }

EmulatedTime next_status_edge(EmulatedTime time) {
  const EmulatedTime frame_start = time - time % kFrameTicks;
  const EmulatedTime retrace_end = frame_start + kRetraceTicks;
  return time < retrace_end ? retrace_end : frame_start + kFrameTicks;
}
}  // namespace

std::uint8_t VgaAdapter::read_p3da() {
  const bool polling = last_access_was_status_read_;
  begin_access();
  if (polling) {
    // A read straight after a read belongs to a loop that polls until the bit
    // changes: skip to the next edge instead of spinning. The value is the one
    // after that edge even when a real-time host wakes up late, so no retrace
    // is lost to a sleep that overshoots the two-line pulse.
    status_time_ = next_status_edge(status_time_);
    clock_.wait_until(status_time_);
    sync();
  } else {
    sync();
    status_time_ = clock_.now();
  }
  last_access_was_status_read_ = true;
  return retrace_at(status_time_) ? (kVerticalRetraceBit | kDisplayDisabledBit) : 0;
}

}  // namespace relief
