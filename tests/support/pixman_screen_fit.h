// The screen fit as pixman made it before the tool had its own resampler:
// the reference that the tool's resampler must match bit for bit.
#pragma once

#include "tools/image/picture.h"
#include "tools/logo/screen_fit.h"

namespace relief::test {

// As tool::fit_to_screen, through pixman's separable convolution.
tool::Picture fit_with_pixman(const tool::Picture& picture, tool::Fit fit, tool::RgbPixel surround = 0);

}  // namespace relief::test
