// loadPalette: "logo.pal", 256 entries of red, green, blue bytes, into
// targetPalette and, entry by entry, into the colour registers.
#include "intro/call_sites.h"
#include "intro/phases.h"

namespace relief {

namespace {
constexpr std::int16_t kPaletteFile = 1;
}

void loadPalette(IntroState& state) {
  RunTimeServices& runTime = state.runTime;
  // One character each, so that every read takes exactly one byte.
  std::string redText = " ";
  std::string greenText = " ";
  std::string blueText = " ";
  runTime.openBinaryFile(call_site::kOpenPalette, "logo.pal", kPaletteFile);
  for (state.entry = 0; state.entry <= 255; ++state.entry) {
    runTime.getFromFile(call_site::kReadPalette, kPaletteFile, redText);
    runTime.getFromFile(call_site::kReadPalette, kPaletteFile, greenText);
    runTime.getFromFile(call_site::kReadPalette, kPaletteFile, blueText);
    state.red = runTime.firstCharCode(call_site::kPaletteCharCode, redText);
    state.green = runTime.firstCharCode(call_site::kPaletteCharCode, greenText);
    state.blue = runTime.firstCharCode(call_site::kPaletteCharCode, blueText);
    state.scratch = static_cast<std::int16_t>(3 * state.entry);
    state.targetPalette[static_cast<std::size_t>(state.scratch)] = state.red;
    state.targetPalette[static_cast<std::size_t>(state.scratch + 1)] = state.green;
    state.targetPalette[static_cast<std::size_t>(state.scratch + 2)] = state.blue;
    setDacEntry(state, state.entry, state.red, state.green, state.blue);
  }
  runTime.closeFile(call_site::kClosePalette, kPaletteFile);
}

}  // namespace relief
