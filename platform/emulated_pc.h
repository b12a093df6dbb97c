// One emulated PC: VGA adapter, memory, files and run-time library on a clock
// that its host provides. Every host (headless, window, browser) builds one.
#pragma once

#include <fcntl.h>

#include "platform/clock/emulated_clock.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/real_mode_memory.h"
#include "platform/dos/run_time.h"
#include "platform/vga/vga_adapter.h"

namespace relief {

struct PcConfig {
  // The program's current directory: where its files are opened.
  int directory_fd = AT_FDCWD;
  // When set, the current directory is this folder in memory instead.
  MemoryFolder* memory_folder = nullptr;
  bool has_graphics_mode = true;
  AccessCosts costs{};
  // The time of day at emulated time 0, in seconds since midnight.
  double time_of_day_at_zero = 12.0 * 60 * 60;
  Segment far_heap_end = RealModeMemory::kFarHeapEnd;
  // Whether a byte-level open creates a missing file, as the intro's own run
  // does with "logo.pal"; off, the file reads as empty and the folder stays
  // as it was, as every command that only reads needs.
  bool creates_missing_files = false;
};

class EmulatedPc {
 public:
  EmulatedPc(EmulatedClock& clock, const PcConfig& config, Console& console);

  VgaAdapter& adapter() { return adapter_; }
  // Runs a program to its end; returns its exit code.
  int run(const RunTime::Program& program) { return run_time_.run(program); }

 private:
  std::vector<MemoryByte> address_space_;
  VgaAdapter adapter_;
  RealModeMemory memory_;
  DosFiles files_;
  TimeOfDay time_of_day_;
  BiosTeletype teletype_;
  RunTime run_time_;
};

}  // namespace relief
