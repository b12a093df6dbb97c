// The page's file intake: of a visitor's pair the page keeps only the bytes
// that the intro reads. A fuzzed pair (split as the headless run's fuzzer
// splits it: two bytes of palette length, the palette, the picture) is
// loaded from memory twice, whole and as the page keeps it, by the intro's
// own loaders; both loads give the same palette, the same picture buffer,
// the same report and the same exit code, and what is kept is never more
// than the page takes.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "intro/call_sites.h"
#include "intro/intro_state.h"
#include "intro/phases.h"
#include "platform/dos/logo_pair.h"
#include "platform/hosts/headless/headless_host.h"
#include "platform/interfaces/image_buffer.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace relief;

// What the loaders leave: the exit code, the report, `targetPalette` and the whole picture buffer.
struct Load {
  int exit_code;
  std::string report;
  std::vector<std::int16_t> palette;
  std::vector<std::uint8_t> buffer;
};

Load load_from_memory(MemoryFolder files) {
  PcConfig config;
  config.memory_folder = &files;
  fuzz::KeptReport console;
  Load load;
  load.exit_code = run_headless(
      [&load](RunTimeServices& run_time, PortIo& ports) {
        IntroState state(run_time, ports);
        state.imageBuffer =
            run_time.allocateArray(call_site::kAllocateImageBuffer, 0, kImageBufferUpperBound, kImageBufferElementSize);
        loadPalette(state);
        load.palette.assign(state.targetPalette.begin(), state.targetPalette.end());
        loadImage(state);
        run_time.setByteAccessBase(state.imageBuffer);
        for (std::size_t i = 0; i < kImageBufferBytes; ++i)
          load.buffer.push_back(run_time.peekByte(static_cast<std::uint16_t>(i)));
      },
      config, console);
  load.report = console.text();
  return load;
}

std::vector<std::uint8_t> as_the_page_keeps(const char* name, std::span<const std::uint8_t> bytes) {
  const std::size_t kept = bytes_the_intro_reads(name, bytes.first(std::min<std::size_t>(bytes.size(), 7)),
                                                 bytes.size());
  fuzz::require(kept <= bytes.size() && kept <= kLargestLogoFile, "the page keeps at most the file and what it takes");
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::span<const std::uint8_t> rest(data + 2, size - 2);
  const std::size_t palette_bytes = std::min<std::size_t>(rest.size(), data[0] | (data[1] << 8));
  const bool without_palette = palette_bytes == 0 && (data[0] & 1) != 0;
  const std::span<const std::uint8_t> palette = rest.first(palette_bytes);
  const std::span<const std::uint8_t> picture = rest.subspan(palette_bytes);
  MemoryFolder whole;
  MemoryFolder kept;
  whole["logo.bin"].assign(picture.begin(), picture.end());
  kept["logo.bin"] = as_the_page_keeps("logo.bin", picture);
  if (!without_palette) {
    whole["logo.pal"].assign(palette.begin(), palette.end());
    kept["logo.pal"] = as_the_page_keeps("logo.pal", palette);
  }
  const Load from_whole = load_from_memory(whole);
  const Load from_kept = load_from_memory(kept);
  fuzz::require(from_whole.exit_code == from_kept.exit_code, "the same exit code");
  fuzz::require(from_whole.report == from_kept.report, "the same report");
  fuzz::require(from_whole.palette == from_kept.palette, "the same palette");
  fuzz::require(from_whole.buffer == from_kept.buffer, "the same picture buffer");
  return 0;
}
