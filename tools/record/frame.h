// One frame as the display shows it at a retrace start: the 64,000 colour
// indices and the 256 colours they stand for, in 8-bit red, green, blue.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/display/display_frame.h"

namespace relief::tool {

// The display's picture, made the way every host makes it.
using Frame = DisplayFrame;

// Frames that look alike are shared rather than copied.
using FramePtr = std::shared_ptr<const Frame>;

// True when every pixel has the same colour in both, whatever the indices.
bool looks_the_same(const Frame& a, const Frame& b);

}  // namespace relief::tool
