// The intro as its own run leaves it when the sweep begins: the image buffer
// allocated, mode 13 on, the palette and the picture loaded from the current
// folder, the light table built. The tests and the benchmarks that take the
// sweep or the fade alone start from here (header only, so that the page's
// benchmark build takes it as it is).
#pragma once

#include "intro/call_sites.h"
#include "intro/phases.h"
#include "platform/interfaces/image_buffer.h"

namespace relief::test {

// The intro's own steps up to its sweep, without the probe, whose rating the caller sets.
inline void set_up_to_the_sweep(IntroState& state) {
  RunTimeServices& run_time = state.runTime;
  state.imageBuffer =
      run_time.allocateArray(call_site::kAllocateImageBuffer, 0, kImageBufferUpperBound, kImageBufferElementSize);
  run_time.setScreenMode(call_site::kSwitchToGraphics, kGraphicsMode);
  loadPalette(state);
  loadImage(state);
  buildLightTable(state);
}

}  // namespace relief::test
