// Turning a picture fitted to the screen into the intro's pixels and palette.
// Pixel values are heights for the sweep, so both ways make them follow the
// picture's brightness and make the palette climb in brightness with the index.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/vga/screen_format.h"
#include "tools/image/picture.h"
#include "tools/logo/ramp_palette.h"

namespace relief::tool {

struct Logo {
  std::vector<std::uint8_t> pixels;      // 320 x 200, row by row
  DacLevels levels;
};

// Pixel = brightness 0 to 255; palette = the ramp through `stops`.
Logo ramp_logo(const Picture& screen, const std::vector<RampStop>& stops);

// Up to 256 colours chosen by libimagequant without dithering (dither noise
// would become bumps), each at an entry of its own, as near its brightness
// as the others allow; the entries between two chosen colours blend them, and the palette climbs from black
// below the darkest and to white above the brightest.
Logo colour_logo(const Picture& screen);

}  // namespace relief::tool
