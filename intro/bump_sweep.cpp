// runBumpSweep: 93 frames of a light spot travelling along row 100, lighting
// the picture's bytes as heights through lightTable.
#include <cstdlib>

#include "intro/phases.h"
#include "intro/timeline.h"

namespace relief {

namespace {
constexpr std::int16_t kSlowestPacedRating = 34;

std::int16_t fold(std::int16_t index) { return static_cast<std::int16_t>(125 - std::abs(125 - index)); }

void drawPixel(IntroState& state, std::int16_t x, std::int16_t dy) {
  RunTimeServices& run_time = state.runTime;
  const auto dx = static_cast<std::int16_t>(x - state.lightX);
  const auto offset = static_cast<std::uint16_t>(state.rowOffset + x);
  run_time.setByteAccessBase(state.sourceHalf);
  const std::int16_t centre = run_time.peekByte(offset);
  const std::int16_t below = run_time.peekByte(static_cast<std::uint16_t>(offset + 320));
  const std::int16_t right = run_time.peekByte(static_cast<std::uint16_t>(offset + 1));
  const auto height = static_cast<std::int16_t>(centre - 125);
  auto vertical = static_cast<std::int16_t>(below - height - dy);
  auto horizontal = static_cast<std::int16_t>(right - height - dx);
  // The fallbacks differ on purpose: 1 for the vertical index, 0 for the horizontal.
  if (vertical < 1 || vertical > 249) vertical = 1;
  if (horizontal < 0 || horizontal > 250) horizontal = 0;
  horizontal = fold(horizontal);
  vertical = fold(vertical);
  const std::int16_t level = state.lightTable[static_cast<std::size_t>(vertical)][static_cast<std::size_t>(horizontal)];
  run_time.setByteAccessBase(state.screenHalf);
  run_time.pokeByte(offset, static_cast<std::uint8_t>(level & 0xFF));
}
}  // namespace

void drawSweepFrame(IntroState& state) {
  for (state.row = 1; state.row <= 199; ++state.row) {
    const auto dy = static_cast<std::int16_t>(state.row - state.lightY);
    selectRow(state, state.row);
    for (state.column = 1; state.column <= 319; ++state.column) drawPixel(state, state.column, dy);
  }
}

void runBumpSweep(IntroState& state) {
  state.lightX = -130;
  state.lightY = 100;
  state.lightVelocity = 3;
  for (state.outer = 1; state.outer <= kSweepFrames; ++state.outer) {
    if (state.lightX < 10) {
      ++state.lightVelocity;
    } else if (state.lightX > 220) {
      --state.lightVelocity;
    }
    state.lightX = static_cast<std::int16_t>(state.lightX + state.lightVelocity);
    drawSweepFrame(state);
    if (state.speedRating >= kSlowestPacedRating) {
      state.scratch = 1;
      waitRetrace(state, state.scratch);
    }
  }
}

}  // namespace relief
