// The intro's one road: buffer, mode 13, palette, picture, probe, the sweep
// when the machine is fast enough, reveal and fades, back to text, end.
#include <memory>

#include "intro/call_sites.h"
#include "intro/image_buffer.h"
#include "intro/phases.h"

namespace relief {

namespace {
constexpr std::int16_t kSlowestRatingWithSweep = 15;
}  // namespace

void IntroSequence(IntroState& state) {
  RunTimeServices& run_time = state.runTime;
  state.imageBuffer =
      run_time.allocateArray(call_site::kAllocateImageBuffer, 0, kImageBufferUpperBound, kImageBufferElementSize);
  run_time.setScreenMode(call_site::kSwitchToGraphics, kGraphicsMode);
  run_time.clearScreen(call_site::kClearScreen);
  loadPalette(state);
  loadImage(state);
  probeSpeed(state);
  if (state.speedRating >= kSlowestRatingWithSweep) {
    buildLightTable(state);
    runBumpSweep(state);
  }
  revealLogo(state);
  fadePalette(state);
  run_time.setScreenMode(call_site::kSwitchToText, kTextMode);
  run_time.setTextSize(call_site::kSetTextSize, 80, 25);
  run_time.endProgram();
}

void runIntro(RunTimeServices& run_time, PortIo& ports, IntroOptions options) {
  const auto state = std::make_unique<IntroState>(run_time, ports, options);
  IntroSequence(*state);
}

}  // namespace relief
