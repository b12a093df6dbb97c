// The display frame as a sixel image, written straight from its 256 colour
// registers: the frame is already indexed, so no quantizer stands between
// the DAC and the terminal and every colour is the DAC's own.
#pragma once

#include <string>

#include "platform/display/display_frame.h"

namespace relief {

// A DCS sixel string of `width_px` x `height_px` pixels, each the source
// pixel nearest its centre (so every output row and column shows one whole
// source row or column, and no seam runs along a text row), drawn at the cursor.
std::string sixel_image(const DisplayFrame& frame, int width_px, int height_px);

}  // namespace relief
