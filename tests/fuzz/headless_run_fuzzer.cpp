// The whole intro, headless, on a fuzzed pair: the first two bytes say how
// many of the rest are "logo.pal" (none and an odd first byte: no palette
// file at all), the remainder is "logo.bin"; bit 1 of the first byte gives
// the rating of a machine too slow for the sweep, which makes a run quick.
// The run ends in 0 or in a well-formed report, and leaves the folder as it
// found it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "intro/phases.h"
#include "platform/hosts/headless/headless_host.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace relief;
  if (size < 2) return 0;
  const fuzz::ScratchFolder& folder = fuzz::scratch_folder();
  const std::span<const std::uint8_t> rest(data + 2, size - 2);
  const std::size_t palette_bytes = std::min<std::size_t>(rest.size(), data[0] | (data[1] << 8));
  const bool without_palette = palette_bytes == 0 && (data[0] & 1) != 0;
  if (without_palette) {
    folder.remove("logo.pal");
  } else {
    folder.put("logo.pal", rest.first(palette_bytes));
  }
  folder.put("logo.bin", rest.subspan(palette_bytes));
  PcConfig config;
  config.directory_fd = folder.fd();
  fuzz::KeptReport console;
  const IntroOptions options{(data[0] & 2) != 0 ? std::optional<std::int16_t>(14) : std::nullopt};
  const int exit_code = run_headless(
      [&options](RunTimeServices& run_time, PortIo& ports) { runIntro(run_time, ports, options); }, config, console);
  fuzz::require(exit_code == 0 || exit_code == 255, "the run ends in 0 or the report");
  fuzz::require(exit_code == 0 ? console.text().empty()
                               : console.text().starts_with("\r\n") &&
                                     console.text().find(" in module KARVEN   at address ") != std::string::npos,
                "only a report is ever written");
  fuzz::require(without_palette == (faccessat(folder.fd(), "logo.pal", F_OK, 0) != 0),
                "a missing palette is not created");
  return 0;
}
