// The logo pair's bytes.
#include "tools/logo/logo_bytes.h"

#include <algorithm>
#include <cassert>

#include "platform/dos/memory_image.h"
#include "platform/vga/dac_colour.h"

namespace relief::tool {

DacLevels dac_levels_from_colours(std::span<const std::uint8_t, kPaletteBytes> colours) {
  DacLevels levels{};
  std::transform(colours.begin(), colours.end(), levels.begin(), dac_level_from_8bit);
  return levels;
}

LogoPairBytes logo_pair_bytes(std::span<const std::uint8_t> pixels, std::span<const std::uint8_t, kDacLevels> levels) {
  assert(pixels.size() == kScreenBytes);
  LogoPairBytes pair;
  // Saved from A000:0000, the screen, as a program that saved its picture would have it.
  pair.picture = encode_memory_image(0xA000, 0, pixels);
  std::copy(levels.begin(), levels.end(), pair.palette.begin());
  return pair;
}

}  // namespace relief::tool
