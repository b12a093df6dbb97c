// What shows through a picture's transparent parts: the intro's screen has
// no transparency, and a shape shows in the sweep only by the contrast of its
// heights against what surrounds it.
#pragma once

#include <optional>
#include <string>

#include "tools/image/picture.h"

namespace relief::tool {

struct Background {
  RgbPixel colour = 0;
  std::string reason;  // for the user
};

// White behind shapes that are dark on the whole, black behind light ones;
// `asked` when given. Only for a picture with alpha.
Background background_for(const Picture& picture, std::optional<RgbPixel> asked);

// The picture, opaque, composited over `background` in its own memory.
Picture composited(Picture picture, RgbPixel background);

}  // namespace relief::tool
