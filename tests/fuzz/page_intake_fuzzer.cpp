// The page's file intake: of a visitor's pair the page keeps only the bytes
// that the intro reads. A fuzzed pair (split as the headless run's fuzzer
// splits it: two bytes of palette length, the palette, the picture) runs
// headless from memory twice, whole and as the page keeps it; both runs give
// the same frames, the same report and the same exit code, and what is kept
// is never more than the page takes.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "intro/phases.h"
#include "platform/hosts/browser/page_intake.h"
#include "platform/hosts/frame_crc.h"
#include "platform/hosts/headless_host.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace relief;

class KeptLines final : public FrameSink {
 public:
  void on_retrace_start(const FrameView& frame) override { lines_ += trace_line(frame) + "\n"; }
  const std::string& lines() const { return lines_; }

 private:
  std::string lines_;
};

struct Run {
  int exit_code;
  std::string lines;
  std::string report;
};

Run run_from_memory(MemoryFolder files, std::optional<std::int16_t> rating) {
  PcConfig config;
  config.memory_folder = &files;
  fuzz::KeptReport console;
  KeptLines lines;
  const IntroOptions options{rating};
  const int exit_code = run_headless(
      [&options](RunTimeServices& run_time, PortIo& ports) { runIntro(run_time, ports, options); }, config, console,
      &lines);
  return {exit_code, lines.lines(), console.text()};
}

std::vector<std::uint8_t> as_the_page_keeps(const char* name, std::span<const std::uint8_t> bytes) {
  const std::size_t kept = bytes_the_intro_reads(name, bytes.first(std::min<std::size_t>(bytes.size(), 7)),
                                                 static_cast<double>(bytes.size()));
  fuzz::require(kept <= bytes.size() && kept <= kMostBytesRead, "the page keeps at most the file and what it takes");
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
  const std::optional<std::int16_t> rating =
      (data[0] & 2) != 0 ? std::optional<std::int16_t>(14) : std::nullopt;
  const Run from_whole = run_from_memory(whole, rating);
  const Run from_kept = run_from_memory(kept, rating);
  fuzz::require(from_whole.exit_code == from_kept.exit_code, "the same exit code");
  fuzz::require(from_whole.report == from_kept.report, "the same report");
  fuzz::require(from_whole.lines == from_kept.lines, "the same frames");
  return 0;
}
