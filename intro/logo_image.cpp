// loadImage and selectRow: the picture in imageBuffer and its two 100-row
// halves. The lower half starts 32,000 bytes (2,000 paragraphs) after the
// upper one, in picture and screen alike, so an offset that runs past the end
// of a half reads on into the next bytes of the flat block.
#include "intro/call_sites.h"
#include "intro/phases.h"

namespace relief {

namespace {
constexpr Segment kParagraphsPerHalf = 2000;
constexpr Segment kLowerScreenHalf = kVideoSegment + kParagraphsPerHalf;  // A7D0h
constexpr std::int16_t kRowsPerHalf = 100;
constexpr std::int16_t kBytesPerRow = 320;
}  // namespace

void loadImage(IntroState& state) {
  state.runTime.setByteAccessBase(state.imageBuffer);
  state.runTime.loadMemoryImage(call_site::kLoadImage, "logo.bin", 0, true);
  state.upperHalfStart = state.imageBuffer;
  state.lowerHalfStart = static_cast<Segment>(state.imageBuffer + kParagraphsPerHalf);
}

void selectRow(IntroState& state, std::int16_t y) {
  if (y < kRowsPerHalf) {
    state.rowOffset = static_cast<std::int16_t>(kBytesPerRow * y);
    state.sourceHalf = state.upperHalfStart;
    state.screenHalf = kVideoSegment;
  } else {
    state.rowOffset = static_cast<std::int16_t>(kBytesPerRow * (y - kRowsPerHalf));
    state.sourceHalf = state.lowerHalfStart;
    state.screenHalf = kLowerScreenHalf;
  }
}

}  // namespace relief
