// The sweep frame's cost in a browser: the page's own build (same flags, the
// same Asyncify list) with one more export, timed on performance.now().
#include <emscripten.h>

#include "intro/phases.h"
#include "platform/hosts/browser/page_host.h"
#include "tests/support/sweep_set_up.h"

// Milliseconds per sweep frame over `frames` frames, the intro set up as far
// as the sweep needs from the page's files.
extern "C" EMSCRIPTEN_KEEPALIVE double relief_bench_sweep(relief::PageState* page, int frames) {
  using namespace relief;
  double per_frame = 0;
  trace_in_page(
      [&](RunTimeServices& run_time, PortIo& ports) {
        IntroState state(run_time, ports);
        test::set_up_to_the_sweep(state);
        const double start = emscripten_get_now();
        for (int i = 0; i < frames; ++i) {
          state.lightX = 100;
          state.lightY = 100;
          drawSweepFrame(state);
        }
        per_frame = (emscripten_get_now() - start) / frames;
      },
      PcConfig{}, *page);
  return per_frame;
}
