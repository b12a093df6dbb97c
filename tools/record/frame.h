// One frame as the display shows it at a retrace start: the 64,000 colour
// indices and the 256 colours they stand for, in 8-bit red, green, blue.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/display/display_frame.h"

namespace relief::tool {

// The display's pictures, made the way every host makes them: frames that
// look alike are shared rather than copied.
using FramePtr = std::shared_ptr<const DisplayFrame>;

// True when every pixel has the same colour in both, whatever the indices.
bool looks_the_same(const DisplayFrame& a, const DisplayFrame& b);

}  // namespace relief::tool
