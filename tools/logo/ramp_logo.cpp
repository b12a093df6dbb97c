// Ramp mode: brightness as the pixel value, a gradient as the palette.
#include "tools/logo/brightness.h"
#include "tools/logo/logo_bytes.h"
#include "tools/logo/logo_making.h"

namespace relief::tool {

Logo ramp_logo(const Picture& screen, const std::vector<RampStop>& stops) {
  Logo logo{std::vector<std::uint8_t>(screen.pixels.size()), dac_levels_from_colours(ramp_colours(stops))};
  for (std::size_t i = 0; i < screen.pixels.size(); ++i) logo.pixels[i] = brightness(screen.pixels[i]);
  return logo;
}

}  // namespace relief::tool
