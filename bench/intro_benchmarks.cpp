// Costs of the intro's hot paths on the emulated PC: one sweep frame, one fade
// step, the probe's stores, and a whole headless run; and beside the sweep
// frame its limit, the same steps as a plain loop over plain arrays.
#include <benchmark/benchmark.h>
#include <fcntl.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "bench/plain_array_intro.h"
#include "intro/phases.h"
#include "platform/hosts/headless/headless_host.h"
#include "platform/interfaces/forwarding_run_time.h"
#include "tests/support/sweep_set_up.h"

namespace relief {
namespace {

// Drops the run-time's report; a benchmark run must not fail anyway.
class SilentConsole final : public Console {
 public:
  void write_text(std::string_view) override {}
  bool is_interactive() override { return false; }
  void wait_for_key() override {}
};

PcConfig sample_config(const FileDescriptor& folder) {
  PcConfig config;
  config.directory_fd = folder.get();
  return config;
}

FileDescriptor sample_folder() { return FileDescriptor(open(RELIEF_SOURCE_DIR "/assets", O_RDONLY | O_DIRECTORY)); }

// A pass-through run-time like the tools' (which note the probe's time
// readings): with one in the program, calls into the run-time are no longer
// to the one implementation the compiler could otherwise assume.
class PassThrough final : public ForwardingRunTime {
 public:
  using ForwardingRunTime::ForwardingRunTime;
  float timerSeconds() override {
    ++readings;
    return ForwardingRunTime::timerSeconds();
  }
  int readings = 0;
};

enum class Route { Direct, PassThrough };

// Sets the intro up to its sweep, then times `phase` alone.
template <typename Phase>
void time_phase(benchmark::State& bench, Phase phase, Route route = Route::Direct) {
  const FileDescriptor folder = sample_folder();
  SilentConsole console;
  VirtualClock clock(kPowerOnTime);
  EmulatedPc pc(clock, sample_config(folder), console);
  pc.run([&](RunTimeServices& inner, PortIo& ports) {
    PassThrough pass_through(inner);
    RunTimeServices& run_time = route == Route::PassThrough ? pass_through : inner;
    IntroState state(run_time, ports);
    test::set_up_to_the_sweep(state);
    for (auto _ : bench) phase(state);
  });
}

void BM_SweepFrame(benchmark::State& bench) {
  time_phase(bench, [](IntroState& state) {
    state.lightX = 100;
    state.lightY = 100;
    drawSweepFrame(state);
  });
  bench.SetItemsProcessed(bench.iterations() * 319 * 199);
}
BENCHMARK(BM_SweepFrame)->Unit(benchmark::kMicrosecond);

// The same through a pass-through run-time, as relief-tool runs it.
void BM_SweepFrameInTheTool(benchmark::State& bench) {
  time_phase(
      bench,
      [](IntroState& state) {
        state.lightX = 100;
        state.lightY = 100;
        drawSweepFrame(state);
      },
      Route::PassThrough);
  bench.SetItemsProcessed(bench.iterations() * 319 * 199);
}
BENCHMARK(BM_SweepFrameInTheTool)->Unit(benchmark::kMicrosecond);

// The limit: the same frame as a plain loop over the sample's bytes.
void BM_PlainArraySweepFrame(benchmark::State& bench) {
  auto intro = std::make_unique<plain::Intro>();
  std::ifstream in(RELIEF_SOURCE_DIR "/assets/logo.bin", std::ios::binary);
  const std::vector<char> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (std::size_t i = 7; i < image.size() && i - 7 < intro->picture.size(); ++i) {
    intro->picture[i - 7] = static_cast<std::uint8_t>(image[i]);
  }
  plain::build_light_table(*intro);
  for (auto _ : bench) {
    plain::sweep_frame(*intro, 100);
    benchmark::DoNotOptimize(intro->screen.data());
    benchmark::ClobberMemory();
  }
  bench.SetItemsProcessed(bench.iterations() * 319 * 199);
}
BENCHMARK(BM_PlainArraySweepFrame)->Unit(benchmark::kMicrosecond);

void BM_FadeStep(benchmark::State& bench) {
  time_phase(bench, [](IntroState& state) {
    state.outer = 100;
    fadeStep(state);
  });
}
BENCHMARK(BM_FadeStep)->Unit(benchmark::kMicrosecond);

void BM_ProbeStores(benchmark::State& bench) {
  time_phase(bench, [](IntroState& state) { probeSpeed(state); });
  bench.SetItemsProcessed(bench.iterations() * 389052);
}
BENCHMARK(BM_ProbeStores)->Unit(benchmark::kMillisecond);

void BM_WholeHeadlessRun(benchmark::State& bench) {
  const FileDescriptor folder = sample_folder();
  SilentConsole console;
  for (auto _ : bench) {
    const int exit_code =
        run_headless([](RunTimeServices& run_time, PortIo& ports) { runIntro(run_time, ports); }, sample_config(folder),
                     console);
    benchmark::DoNotOptimize(exit_code);
  }
}
BENCHMARK(BM_WholeHeadlessRun)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace relief

BENCHMARK_MAIN();
