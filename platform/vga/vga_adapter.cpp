// Mode state, video memory and the refresh timeline of the emulated VGA.
#include "platform/vga/vga_adapter.h"

#include <algorithm>

namespace relief {

namespace {
// Reads of ports that nothing drives float high.
constexpr std::uint8_t kFloatingBus = 0xFF;
}  // namespace

VgaAdapter::VgaAdapter(EmulatedClock& clock, bool has_graphics_mode, AccessCosts costs)
    : clock_(clock),
      has_graphics_mode_(has_graphics_mode),
      costs_(costs),
      own_video_memory_(std::make_unique<MemoryByte[]>(kVideoWindowBytes)),
      video_memory_(own_video_memory_.get()) {}

VgaAdapter::VgaAdapter(EmulatedClock& clock, MemoryByte* video_memory, bool has_graphics_mode, AccessCosts costs)
    : clock_(clock), has_graphics_mode_(has_graphics_mode), costs_(costs), video_memory_(video_memory) {
  clear_video_memory();
}

void VgaAdapter::set_mode(VideoMode mode) {
  begin_access();
  sync();
  mode_ = mode;
  clear_video_memory();
  if (mode == VideoMode::Graphics320x200) dac_ = default_vga_palette();
}

void VgaAdapter::clear_screen() {
  begin_access();
  sync();
  clear_video_memory();
}

void VgaAdapter::clear_video_memory() { std::fill_n(video_memory_, kVideoWindowBytes, MemoryByte{0}); }

void VgaAdapter::store_video_byte(std::uint16_t offset, std::uint8_t value) {
  if (costs_.video_store != 0) {
    clock_.charge(costs_.video_store);
    sync();
  }
  last_access_was_status_read_ = false;
  // Video memory is a device: every store reaches it, even a repeated one.
  *static_cast<volatile MemoryByte*>(&video_memory_[offset]) = MemoryByte{value};
}

std::uint8_t VgaAdapter::inPort(std::uint16_t port) {
  if (port == vga_port::kInputStatus1) return read_p3da();
  begin_access();
  if (port == vga_port::kDacData) return read_p3c9();
  return kFloatingBus;
}

void VgaAdapter::outPort(std::uint16_t port, std::uint8_t value) {
  begin_access();
  switch (port) {
    case vga_port::kDacReadIndex: write_p3c7(value); break;
    case vga_port::kDacWriteIndex: write_p3c8(value); break;
    case vga_port::kDacData: write_p3c9(value); break;
    default: break;
  }
}

void VgaAdapter::begin_access() {
  // Time moves during an access only where the machine charges for it. On a
  // clock that runs by itself, a retrace start is noticed at the next status
  // read or mode change instead: the DAC work between two retraces takes
  // microseconds, and no frame shown changes for it.
  if (costs_.port_access != 0) {
    clock_.charge(costs_.port_access);
    sync();
  }
  last_access_was_status_read_ = false;
}

void VgaAdapter::sync() {
  const EmulatedTime now = clock_.now();
  while (next_retrace_start_ <= now) {
    ++retraces_started_;
    if (sink_ != nullptr) {
      sink_->on_retrace_start(FrameView{retraces_started_, next_retrace_start_, mode_, screen(), dac_});
    }
    next_retrace_start_ += kFrameTicks;
  }
}

void VgaAdapter::show_drawn() {
  if (sink_ != nullptr) sink_->on_screen_drawn(FrameView{retraces_started_, clock_.now(), mode_, screen(), dac_});
}

}  // namespace relief
