// Wiring of one emulated PC.
#include "platform/emulated_pc.h"

namespace relief {

namespace {

DosFiles files_for(const PcConfig& config) {
  if (config.memory_folder != nullptr) return DosFiles(*config.memory_folder);
  return DosFiles(config.directory_fd, config.creates_missing_files);
}

}  // namespace

EmulatedPc::EmulatedPc(EmuClock& clock, const PcConfig& config, Console& console)
    : adapter_(clock, config.has_graphics_mode),
      memory_(adapter_, config.far_heap_end),
      files_(files_for(config)),
      time_of_day_(clock, config.time_of_day_at_zero),
      run_time_(adapter_, memory_, files_, console, time_of_day_) {
  adapter_.set_access_costs(config.costs);
}

}  // namespace relief
