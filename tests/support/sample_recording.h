// The sample's headless run as relief-tool records it, made once for all the
// tests that encode or compare its frames.
#pragma once

#include "tools/record/intro_capture.h"

namespace relief::test {

// All 412 frames of the sample on the infinitely fast machine.
const tool::Recording& sample_recording();

// Twenty frames of the sample run: the sweep's first ten, then ten around the
// end of the fade-in, where neighbours repeat. Names, shapes, rates and
// contents show on them as on all 412, for a twentieth of the encoding.
const tool::Recording& sample_excerpt();

}  // namespace relief::test
