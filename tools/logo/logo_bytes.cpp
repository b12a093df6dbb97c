// The logo files' encodings.
#include "tools/logo/logo_bytes.h"

#include "platform/dos/memory_image.h"
#include "platform/vga/dac_colour.h"

namespace relief::tool {

DacLevels dac_levels_from_colours(std::span<const std::uint8_t, kPaletteBytes> colours) {
  DacLevels levels{};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    levels[i] = dac_level_from_8bit(colours[i]);
  }
  return levels;
}

std::vector<std::uint8_t> logo_bin_bytes(std::span<const std::uint8_t> pixels) {
  return encode_memory_image(0xA000, 0, pixels);
}

}  // namespace relief::tool
