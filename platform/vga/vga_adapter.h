// The emulated VGA adapter: mode-13 video memory, the DAC colour registers,
// input status register 1, and the display's refresh as seen by a host.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/clock/emulated_clock.h"
#include "platform/interfaces/byte_access.h"
#include "platform/interfaces/port_io.h"
#include "platform/vga/screen_format.h"

namespace relief {

inline constexpr std::size_t kVideoWindowBytes = kVideoWindowEnd - kVideoWindowStart;

enum class VideoMode : std::uint8_t { Text40x25, Text80x25, Graphics320x200 };

// The 256-colour palette that the BIOS loads with mode 13.
const DacLevels& default_vga_palette();

// What the display shows at the start of one vertical retrace.
struct FrameView {
  std::uint64_t retrace_number;  // 1 for the first retrace after power-on
  EmulatedTime time;
  VideoMode mode;
  std::span<const std::uint8_t, kScreenBytes> screen;
  std::span<const std::uint8_t, kDacLevels> dac;
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void on_retrace_start(const FrameView& frame) = 0;
  // The BIOS drew on the screen between retraces (the error report's text):
  // a host that shows the screen may show it now. `frame` is numbered after
  // the latest retrace start.
  virtual void on_screen_drawn(const FrameView&) {}
};

// What each access costs the emulated machine; zero is an infinitely fast one.
struct AccessCosts {
  EmulatedTime video_store = 0;
  EmulatedTime port_access = 0;
};

class VgaAdapter final : public PortIo {
 public:
  // The machine's costs are fixed when it is built: the run-time's byte
  // access decides once whether video stores may skip the adapter.
  // An adapter on its own, with video memory of its own:
  explicit VgaAdapter(EmulatedClock& clock, bool has_graphics_mode = true, AccessCosts costs = {});
  // An adapter in a PC: its video memory is the 64 KiB window at `video_memory`.
  VgaAdapter(EmulatedClock& clock, MemoryByte* video_memory, bool has_graphics_mode, AccessCosts costs);

  void set_frame_sink(FrameSink* sink) { sink_ = sink; }
  const AccessCosts& access_costs() const { return costs_; }

  bool has_graphics_mode() const { return has_graphics_mode_; }
  VideoMode mode() const { return mode_; }
  // A BIOS mode set: clears the screen; mode 13 also loads the default palette.
  void set_mode(VideoMode mode);
  void clear_screen();

  // The 64 KiB window at A0000h. Stores that the machine does not charge for
  // may also reach video_memory() straight, bypassing the adapter: they take
  // no time and change nothing but the bytes.
  void store_video_byte(std::uint16_t offset, std::uint8_t value);
  std::uint8_t load_video_byte(std::uint16_t offset) const {
    return static_cast<std::uint8_t>(video_memory_[offset]);
  }

  std::uint8_t inPort(std::uint16_t port) override;
  void outPort(std::uint16_t port, std::uint8_t value) override;

  // Reports to the sink every retrace start that the clock has passed.
  void sync();
  // Shows the sink the screen as it stands, between retraces.
  void show_drawn();

  std::span<const std::uint8_t, kScreenBytes> screen() const {
    return std::span<const std::uint8_t, kScreenBytes>(reinterpret_cast<const std::uint8_t*>(video_memory_),
                                                       kScreenBytes);
  }
  const DacLevels& dac() const { return dac_; }

 private:
  void write_p3c7(std::uint8_t value);
  void write_p3c8(std::uint8_t value);
  void write_p3c9(std::uint8_t value);
  std::uint8_t read_p3c9();
  std::uint8_t read_p3da();
  void begin_access();
  void clear_video_memory();

  EmulatedClock& clock_;
  bool has_graphics_mode_;
  FrameSink* sink_ = nullptr;
  AccessCosts costs_;
  VideoMode mode_ = VideoMode::Text80x25;

  std::unique_ptr<MemoryByte[]> own_video_memory_;
  MemoryByte* video_memory_;
  DacLevels dac_{};
  std::uint8_t dac_write_index_ = 0;
  std::uint8_t dac_write_component_ = 0;
  std::uint8_t dac_read_index_ = 0;
  std::uint8_t dac_read_component_ = 0;

  std::uint64_t retraces_started_ = 0;
  EmulatedTime next_retrace_start_ = kFrameTicks;
  bool last_access_was_status_read_ = false;
  EmulatedTime status_time_ = 0;  // the moment the last status read describes
};

}  // namespace relief
