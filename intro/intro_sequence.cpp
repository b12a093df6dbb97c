// The intro's one road: buffer, mode 13, palette, picture, probe, the sweep
// when the machine is fast enough, reveal and fades, back to text, end.
#include <memory>

#include "intro/call_sites.h"
#include "intro/phases.h"
#include "intro/timeline.h"
#include "platform/interfaces/image_buffer.h"

namespace relief {

void IntroSequence(IntroState& state) {
  RunTimeServices& runTime = state.runTime;
  state.imageBuffer =
      runTime.allocateArray(call_site::kAllocateImageBuffer, 0, kImageBufferUpperBound, kImageBufferElementSize);
  runTime.setScreenMode(call_site::kSwitchToGraphics, kGraphicsMode);
  runTime.clearScreen(call_site::kClearScreen);
  loadPalette(state);
  loadImage(state);
  probeSpeed(state);
  if (state.speedRating >= kSlowestRatingWithSweep) {
    buildLightTable(state);
    runBumpSweep(state);
  }
  revealLogo(state);
  fadePalette(state);
  runTime.setScreenMode(call_site::kSwitchToText, kTextMode);
  runTime.setTextSize(call_site::kSetTextSize, 80, 25);
  runTime.endProgram();
}

void runIntro(RunTimeServices& runTime, PortIo& ports, IntroOptions options) {
  const auto state = std::make_unique<IntroState>(runTime, ports, options);
  IntroSequence(*state);
}

}  // namespace relief
