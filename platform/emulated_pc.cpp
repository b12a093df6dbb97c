// Wiring of one emulated PC.
#include "platform/emulated_pc.h"

namespace relief {

namespace {

// Assembles one machine from its configuration and picks where its files live: a memory folder,
// when set, wins over directory_fd, and creates_missing_files is then not passed on.
DosFiles files_for(const PcConfig& config) {
  if (config.memory_folder != nullptr) return DosFiles(*config.memory_folder);
  return DosFiles(config.directory_fd, config.creates_missing_files);
}

}  // namespace

// Members are built in declaration order: the address space must come first, as the adapter and
// the memory are made from it.
EmulatedPc::EmulatedPc(EmulatedClock& clock, const PcConfig& config, Console& console)
    : address_space_(RealModeMemory::address_space()),
      adapter_(clock, RealModeMemory::video_window(address_space_), config.has_graphics_mode, config.costs),
      memory_(address_space_, adapter_, config.far_heap_end),
      files_(files_for(config)),
      time_of_day_(clock, config.time_of_day_at_zero),
      teletype_(adapter_),
      run_time_(adapter_, memory_, files_, console, time_of_day_, teletype_) {}

}  // namespace relief
