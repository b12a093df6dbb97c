// The emulated VGA adapter: mode-13 video memory, the DAC colour registers,
// input status register 1, and the display's refresh as seen by a host.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/clock/emu_clock.h"
#include "platform/interfaces/port_io.h"
#include "platform/vga/screen_format.h"

namespace relief {

inline constexpr std::size_t kVideoWindowBytes = 0x10000;  // A0000h..AFFFFh

enum class VideoMode : std::uint8_t { Text40x25, Text80x25, Graphics320x200 };

// The 256-colour palette that the BIOS loads with mode 13.
const DacLevels& default_vga_palette();

// What the display shows at the start of one vertical retrace.
struct FrameView {
  std::uint64_t retrace_number;  // 1 for the first retrace after power-on
  EmuTime time;
  VideoMode mode;
  std::span<const std::uint8_t, kScreenBytes> screen;
  std::span<const std::uint8_t, kDacLevels> dac;
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void on_retrace_start(const FrameView& frame) = 0;
};

// What each access costs the emulated machine; zero is an infinitely fast one.
struct AccessCosts {
  EmuTime video_store = 0;
  EmuTime port_access = 0;
};

class VgaAdapter final : public PortIo {
 public:
  // Time starts just after retrace 0 has ended.
  static constexpr EmuTime kPowerOnTime = kRetraceTicks;

  explicit VgaAdapter(EmuClock& clock, bool has_graphics_mode = true);

  void set_frame_sink(FrameSink* sink) { sink_ = sink; }
  void set_access_costs(AccessCosts costs) { costs_ = costs; }

  bool has_graphics_mode() const { return has_graphics_mode_; }
  VideoMode mode() const { return mode_; }
  // A BIOS mode set: clears the screen; mode 13 also loads the default palette.
  void set_mode(VideoMode mode);
  void clear_screen();

  // The 64 KiB window at A0000h.
  void store_video_byte(std::uint16_t offset, std::uint8_t value);
  std::uint8_t load_video_byte(std::uint16_t offset) const { return video_memory_[offset]; }

  std::uint8_t inPort(std::uint16_t port) override;
  void outPort(std::uint16_t port, std::uint8_t value) override;

  // Reports to the sink every retrace start that the clock has passed.
  void sync();

  std::span<const std::uint8_t, kScreenBytes> screen() const {
    return std::span<const std::uint8_t, kScreenBytes>(video_memory_.data(), kScreenBytes);
  }
  const DacLevels& dac() const { return dac_; }
  std::uint64_t retraces_started() const { return retraces_started_; }
  bool in_vertical_retrace() const;

 private:
  void write_p3c7(std::uint8_t value);
  void write_p3c8(std::uint8_t value);
  void write_p3c9(std::uint8_t value);
  std::uint8_t read_p3c9();
  std::uint8_t read_p3da();
  void begin_access();

  EmuClock& clock_;
  bool has_graphics_mode_;
  FrameSink* sink_ = nullptr;
  AccessCosts costs_;
  VideoMode mode_ = VideoMode::Text80x25;

  std::array<std::uint8_t, kVideoWindowBytes> video_memory_{};
  DacLevels dac_{};
  std::uint8_t dac_write_index_ = 0;
  std::uint8_t dac_write_component_ = 0;
  std::uint8_t dac_read_index_ = 0;
  std::uint8_t dac_read_component_ = 0;

  std::uint64_t retraces_started_ = 0;
  EmuTime next_retrace_start_ = kFrameTicks;
  bool last_access_was_status_read_ = false;
  EmuTime status_time_ = 0;  // the moment the last status read describes
};

}  // namespace relief
