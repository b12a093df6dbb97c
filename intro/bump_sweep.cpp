// runBumpSweep: 93 frames of a light spot travelling along row 100, lighting
// the picture's bytes as heights through lightTable.
#include <cstdlib>

#include "intro/phases.h"
#include "intro/timeline.h"

namespace relief {

namespace {

int fold(int index) { return 125 - std::abs(125 - index); }

// What a row's pixels share; read once per row, as nothing changes it while
// the row is drawn.
struct RowView {
  ByteAccess& bytes;
  const LightTable& lightTable;
  std::int16_t lightX;
  std::int16_t rowOffset;
  Segment sourceHalf;
  Segment screenHalf;
  std::int16_t dy;
};

// Every value of a pixel stays well inside 16 bits (the picture's bytes, the
// light's distance, the indices), so each is worked out exactly in an int.
void drawPixel(const RowView& row, std::int16_t x) {
  ByteAccess& bytes = row.bytes;
  const int dx = x - row.lightX;
  const auto offset = static_cast<std::uint16_t>(row.rowOffset + x);
  bytes.setByteAccessBase(row.sourceHalf);
  const int centre = bytes.peekByte(offset);
  const int below = bytes.peekByte(static_cast<std::uint16_t>(offset + 320));
  const int right = bytes.peekByte(static_cast<std::uint16_t>(offset + 1));
  const int height = centre - 125;
  int vertical = below - height - row.dy;
  int horizontal = right - height - dx;
  // The fallbacks differ on purpose: 1 for the vertical index, 0 for the horizontal.
  if (vertical < 1 || vertical > 249) vertical = 1;
  if (horizontal < 0 || horizontal > 250) horizontal = 0;
  horizontal = fold(horizontal);
  vertical = fold(vertical);
  const std::int16_t level = row.lightTable[static_cast<std::size_t>(vertical)][static_cast<std::size_t>(horizontal)];
  bytes.setByteAccessBase(row.screenHalf);
  bytes.pokeByte(offset, static_cast<std::uint8_t>(level & 0xFF));
}
}  // namespace

void drawSweepFrame(IntroState& state) {
  // The run-time's byte access (its memory, its base) held for the frame,
  // which nothing else uses meanwhile: no call can reach this copy, so the
  // compiler keeps it in registers. The base goes back at the end.
  ByteAccess bytes = state.runTime.byteAccess();
  // The program-wide row and column are the loops' own counters; the column
  // is written once its row is done, as nothing reads it meanwhile.
  for (std::int16_t y = 1; y <= 199; ++y) {
    state.row = y;
    selectRow(state, y);
    const RowView row{bytes,             state.lightTable, state.lightX,
                      state.rowOffset,   state.sourceHalf, state.screenHalf,
                      static_cast<std::int16_t>(y - state.lightY)};
    for (std::int16_t x = 1; x <= 319; ++x) drawPixel(row, x);
    state.column = 320;
  }
  state.row = 200;
  state.runTime.setByteAccessBase(bytes.byteAccessBase());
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
