// loadPalette on any "logo.pal": targetPalette holds the file's first 768
// bytes as read, zeros past its end, and each colour register their low 6 bits.
#include <array>
#include <cstdint>

#include "intro/phases.h"
#include "platform/hosts/headless/headless_host.h"
#include "tests/fuzz/fuzz_support.h"

// Puts the fuzzer's bytes in a scratch folder as the palette file, runs loadPalette in a headless
// run and reads the outcome back by two ways: from targetPalette and, through getDacEntry, from
// the colour registers. Both are copied into arrays outside the lambda, because the state ends
// with the run. The comparison with the input comes after run_headless has returned.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace relief;
  const fuzz::ScratchFolder& folder = fuzz::scratch_folder();
  folder.put("logo.pal", {data, size});
  PcConfig config;
  config.directory_fd = folder.fd();
  fuzz::KeptReport console;
  std::array<std::int16_t, 768> target{};
  std::array<std::int16_t, 768> registers{};
  const int exit_code = run_headless(
      [&](RunTimeServices& run_time, PortIo& ports) {
        IntroState state(run_time, ports);
        loadPalette(state);
        target = state.targetPalette;
        for (std::int16_t entry = 0; entry < 256; ++entry) {
          std::int16_t index = entry;
          // Three channels to an entry: entry 255 fills places 765 to 767, the last of the 768.
          const auto at = static_cast<std::size_t>(3 * entry);
          getDacEntry(state, index, registers[at], registers[at + 1], registers[at + 2]);
        }
      },
      config, console);
  fuzz::require(exit_code == 0 && console.text().empty(), "a palette file is never an error");
  for (std::size_t i = 0; i < target.size(); ++i) {
    // The size is tested before data[i] is read, so a 4-byte input gives its bytes at 0 to 3 and
    // zeros from 4 on.
    const std::int16_t expected = i < size ? data[i] : 0;
    fuzz::require(target[i] == expected, "targetPalette holds the bytes as read");
    // A byte of 200 stays 200 in targetPalette, but its register reads 200 & 63 = 8.
    fuzz::require(registers[i] == (expected & 63), "a register holds the low 6 bits");
  }
  return 0;
}
