// revealLogo and fadePalette: blank the colour registers, copy the picture
// while nothing shows, then 319 steps of one retrace each: towards
// targetPalette, towards white, towards black.
#include "intro/phases.h"
#include "intro/timeline.h"

namespace relief {

namespace {
constexpr std::int16_t kBrightest = 63;

// Moves a level by at most one per step. From 0, a target of 40 is reached at step 40 and then
// holds until step 193. The 63 whitening steps are enough to lift even 0 to 63, and the 63 after
// them to bring 63 back to 0.
void stepChannel(std::int16_t step, std::int16_t target, std::int16_t& level) {
  if (step <= kLastFadeInStep) {
    if (target > level) ++level;
  } else if (step <= kLastWhiteningStep) {
    if (level < kBrightest) ++level;
  } else if (level > 0) {
    --level;
  }
}
}  // namespace

void revealLogo(IntroState& state) {
  std::int16_t blackRed = 0;
  std::int16_t blackGreen = 0;
  std::int16_t blackBlue = 0;
  for (state.entry = 0; state.entry <= 255; ++state.entry) {
    setDacEntry(state, state.entry, blackRed, blackGreen, blackBlue);
  }
  RunTimeServices& runTime = state.runTime;
  for (state.row = 1; state.row <= 199; ++state.row) {
    selectRow(state, state.row);
    for (state.column = 1; state.column <= 319; ++state.column) {
      // Row 150, column 10 gives rowOffset 320 * 50 = 16000 and offset 16010, the same in both
      // lower halves.
      const auto offset = static_cast<std::uint16_t>(state.rowOffset + state.column);
      // Peek and poke share one base, so it has to be switched twice for each pixel.
      runTime.setByteAccessBase(state.sourceHalf);
      state.scratch = runTime.peekByte(offset);
      runTime.setByteAccessBase(state.screenHalf);
      runTime.pokeByte(offset, static_cast<std::uint8_t>(state.scratch));
    }
  }
}

void fadeStep(IntroState& state) {
  for (state.entry = 0; state.entry <= 255; ++state.entry) {
    // Levels are read back from the registers, so the first step starts from the black that
    // revealLogo left there.
    getDacEntry(state, state.entry, state.red, state.green, state.blue);
    const auto k = static_cast<std::size_t>(3 * state.entry);
    stepChannel(state.outer, state.targetPalette[k], state.red);
    stepChannel(state.outer, state.targetPalette[k + 1], state.green);
    stepChannel(state.outer, state.targetPalette[k + 2], state.blue);
    setDacEntry(state, state.entry, state.red, state.green, state.blue);
  }
}

void fadePalette(IntroState& state) {
  std::int16_t oneRetrace = 1;
  for (state.outer = 1; state.outer <= kFadeSteps; ++state.outer) {
    fadeStep(state);
    waitRetrace(state, oneRetrace);
  }
}

}  // namespace relief
