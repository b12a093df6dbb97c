// probeSpeed: times 389,052 one-byte stores to video memory and turns the
// elapsed time into speedRating.
#include <cmath>

#include "intro/phases.h"

namespace relief {

namespace {
constexpr float kShortestMeasurableTime = 0.0001f;  // just below 0.0001
constexpr float kRatingNumerator = 3.0f;
constexpr std::int32_t kRatingDivisor = 2;
constexpr std::int16_t kUnmeasurablyFastRating = 255;
}  // namespace

std::int16_t speedRatingFor(float elapsedSeconds) {
  if (!(elapsedSeconds > kShortestMeasurableTime)) return kUnmeasurablyFastRating;
  // The quotient must stay in double precision: rounded to float first, the
  // next float above 0.044444442 s would rate 34 instead of 33.
  const double quotient = static_cast<double>(kRatingNumerator) / static_cast<double>(elapsedSeconds);
  const auto rounded = static_cast<std::int32_t>(std::nearbyint(quotient));  // ties to even
  return static_cast<std::int16_t>((rounded / kRatingDivisor) & 0xFFFF);
}

void probeSpeed(IntroState& state) {
  RunTimeServices& runTime = state.runTime;
  const float startTime = runTime.timerSeconds();
  runTime.setByteAccessBase(kVideoSegment);
  // The run-time's byte access held for the stores, as in the sweep: the
  // compiler keeps it in registers; nothing else changes its base meanwhile.
  ByteAccess bytes = runTime.byteAccess();
  for (state.outer = 1; state.outer <= 3; ++state.outer) {
    for (state.row = 0; state.row <= 100; ++state.row) {
      state.scratch = static_cast<std::int16_t>(320 * state.row);
      const auto rowStart = static_cast<std::uint16_t>(state.scratch);
      // The program-wide column is the loop's own counter, written once its
      // row is done, as nothing reads it meanwhile.
      for (std::int16_t column = 0; column <= 320; ++column) {
        for (int repeat = 1; repeat <= 4; ++repeat) {
          // Each store is a separate device write: the poke ends in a volatile
          // store to video memory, which no optimiser may merge or drop.
          bytes.pokeByte(static_cast<std::uint16_t>(column + rowStart), 0);
        }
      }
      state.column = 321;
    }
  }
  const float elapsed =
      static_cast<float>(static_cast<double>(runTime.timerSeconds()) - static_cast<double>(startTime));
  state.speedRating = state.options.forcedSpeedRating.value_or(speedRatingFor(elapsed));
}

}  // namespace relief
