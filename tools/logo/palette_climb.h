// Whether a palette climbs in brightness with the entry index: the sweep shows
// its light levels 0 to 250 as entries 0 to 250, and the picture's bytes are
// heights, so a palette that gets darker where the index rises shows the light
// and the relief wrongly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/vga/screen_format.h"

namespace relief::tool {

struct PaletteClimb {
  // Never darker than an earlier entry by a whole level or more; smaller
  // falls come from rounding each channel to 6 bits on its own.
  bool climbs = true;
  int dips = 0;                    // entries darker than the entry just before them
  std::size_t deepest_entry = 0;   // the entry furthest below an earlier, brighter one
  std::size_t deepest_below = 0;   // that earlier entry
  double deepest_fall_levels = 0;  // by how much, in levels of brightness (0 to 63)
  double first_levels = 0;         // brightness of entry 0
  double last_levels = 0;          // brightness of entry 255
};

// `levels` as the DAC shows them: the low 6 bits of each value.
PaletteClimb measure_climb(std::span<const std::uint8_t, kDacLevels> levels);

}  // namespace relief::tool
