// loadPalette: "logo.pal", 256 entries of red, green, blue bytes, into
// targetPalette and, entry by entry, into the colour registers.
#include "intro/call_sites.h"
#include "intro/phases.h"

namespace relief {

namespace {
constexpr std::int16_t kPaletteFile = 1;
}

void loadPalette(IntroState& state) {
  RunTimeServices& run_time = state.runTime;
  // One character each, so that every read takes exactly one byte.
  std::string red_text = " ";
  std::string green_text = " ";
  std::string blue_text = " ";
  run_time.openBinaryFile(call_site::kOpenPalette, "logo.pal", kPaletteFile);
  for (state.entry = 0; state.entry <= 255; ++state.entry) {
    run_time.getFromFile(call_site::kReadPalette, kPaletteFile, red_text);
    run_time.getFromFile(call_site::kReadPalette, kPaletteFile, green_text);
    run_time.getFromFile(call_site::kReadPalette, kPaletteFile, blue_text);
    state.red = run_time.firstCharCode(call_site::kPaletteCharCode, red_text);
    state.green = run_time.firstCharCode(call_site::kPaletteCharCode, green_text);
    state.blue = run_time.firstCharCode(call_site::kPaletteCharCode, blue_text);
    state.scratch = static_cast<std::int16_t>(3 * state.entry);
    state.targetPalette[static_cast<std::size_t>(state.scratch)] = state.red;
    state.targetPalette[static_cast<std::size_t>(state.scratch + 1)] = state.green;
    state.targetPalette[static_cast<std::size_t>(state.scratch + 2)] = state.blue;
    setDacEntry(state, state.entry, state.red, state.green, state.blue);
  }
  run_time.closeFile(call_site::kClosePalette, kPaletteFile);
}

}  // namespace relief
