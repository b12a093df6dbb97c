// The headless run behind record, screenshot, storyboard and preview.
#include "tools/record/intro_capture.h"

#include <array>
#include <cstdio>
#include <utility>

#include "intro/phases.h"
#include "platform/dos/memory_image.h"
#include "platform/hosts/headless/headless_host.h"
#include "platform/interfaces/forwarding_run_time.h"
#include "tools/base/tool_errors.h"

namespace relief::tool {

namespace {

// Runs the intro on the headless host and turns what it displays into a Recording, one frame
// pointer for each retrace. A collector receives the frames, while a watch wrapped round the
// run-time notes the clock readings that the speed rating is worked out from. The same watch on a
// blank logo gives a rating alone, and a finished recording can be cut to a range of retraces. The
// assertion holds the header's frame rate to the tick length of a frame; cross-multiplied integers
// make the check exact.
static_assert(kFrameTicks * kFrameRateNumerator == kTicksPerSecond * kFrameRateDenominator);

class FrameCollector final : public FrameSink {
 public:
  FrameCollector(std::vector<FramePtr>& frames, StopSignals& stop) : frames_(frames), stop_(stop) {}

  void on_retrace_start(const FrameView& view) override {
    // A stop request is looked for at each retrace, so a long run need not finish first.
    throw_if_stopped(stop_);
    auto frame = std::make_shared<DisplayFrame>(view);
    // Only the neighbour is compared. A repeat adds the same pointer again, so the vector still
    // has one entry per retrace and an index still tells the time.
    if (!frames_.empty() && *frames_.back() == *frame) {
      frames_.push_back(frames_.back());
    } else {
      frames_.push_back(std::move(frame));
    }
  }

 private:
  std::vector<FramePtr>& frames_;
  StopSignals& stop_;
};

// The speed probe's two readings of the time: the intro reads it nowhere else.
struct ProbeReadings {
  std::array<float, 2> seconds{};
  std::size_t taken = 0;

  // The rating, worked out from the readings as the probe does.
  std::int16_t rating() const {
    // Readings that were never taken count as 0.
    return speedRatingFor(static_cast<float>(static_cast<double>(seconds[1]) - static_cast<double>(seconds[0])));
  }
};

// The run-time's services, passed through, noting the probe's readings.
class ProbeWatch final : public ForwardingRunTime {
 public:
  ProbeWatch(RunTimeServices& inner, ProbeReadings& readings) : ForwardingRunTime(inner), readings_(readings) {}

  float timerSeconds() override {
    const float now = ForwardingRunTime::timerSeconds();
    // Only the first two readings are kept; later calls pass through and cannot overrun the array.
    if (readings_.taken < readings_.seconds.size()) readings_.seconds[readings_.taken++] = now;
    return now;
  }

 private:
  ProbeReadings& readings_;
};

// The error report goes to standard error, and nobody is asked for a key.
class ReportToStandardError final : public Console {
 public:
  void write_text(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stderr); }
  bool is_interactive() override { return false; }
  void wait_for_key() override {}
};

}  // namespace

Recording record_intro(const IntroRun& run) {
  const IntroSetup setup(run);
  ReportToStandardError console;
  Recording recording;
  StopSignals stop;
  FrameCollector collector(recording.frames, stop);
  ProbeReadings readings;
  const IntroOptions options = run.intro_options();
  const int exit_code = run_headless(
      [&](RunTimeServices& run_time, PortIo& ports) {
        ProbeWatch watch(run_time, readings);
        runIntro(watch, ports, options);
      },
      setup.config(), console, &collector);
  if (exit_code != 0) {
    throw IntroReportError("the intro stopped with its run-time error report (above); nothing was written",
                           run.directory);
  }
  // A rating set for the run wins over the one the probe measured.
  recording.speed_rating = run.rating.value_or(readings.rating());
  return recording;
}

MemoryFolder logo_in_memory(std::span<const std::uint8_t, kScreenBytes> pixels, std::span<const std::uint8_t> levels) {
  MemoryFolder folder;
  std::vector<std::uint8_t>& image = folder["logo.bin"];
  const auto header = encode_memory_image_header({0xA000, 0, static_cast<std::uint16_t>(kScreenBytes)});
  image.assign(header.begin(), header.end());
  image.insert(image.end(), pixels.begin(), pixels.end());
  folder["logo.pal"].assign(levels.begin(), levels.end());
  return folder;
}

std::int16_t probed_rating(const AccessCosts& costs) {
  // Static, so that a whole screen of zeros does not sit on the stack.
  static constexpr std::array<std::uint8_t, kScreenBytes> kBlank{};
  MemoryFolder folder = logo_in_memory(kBlank, {});
  PcConfig config;
  config.memory_folder = &folder;
  config.costs = costs;
  ReportToStandardError console;
  ProbeReadings readings;
  run_headless(
      [&](RunTimeServices& run_time, PortIo& ports) {
        ProbeWatch watch(run_time, readings);
        runIntro(watch, ports);
      },
      config, console);
  return readings.rating();
}

Recording retraces_of(Recording recording, std::uint64_t first, std::uint64_t last) {
  const std::uint64_t shown = recording.frames.size();
  // --from is checked first, so it is the one named when both are too large.
  for (const auto& [asked, what] : {std::pair{first, "--from"}, std::pair{last, "--to"}}) {
    if (asked > shown) {
      throw ToolError("the run showed " + std::to_string(shown) + " retraces; " + what + " must be 1 to " +
                      std::to_string(shown) + " (or as many seconds as that lasts)");
    }
  }
  // The tail goes first, while `last` still counts from the start of the vector. Of 100 frames, 11
  // to 20 keeps the first 20, then drops 10, and frame 0 is retrace 11. This needs a recording
  // that starts at retrace 1.
  recording.frames.erase(recording.frames.begin() + static_cast<std::ptrdiff_t>(last), recording.frames.end());
  recording.frames.erase(recording.frames.begin(), recording.frames.begin() + static_cast<std::ptrdiff_t>(first - 1));
  recording.first_retrace = first;
  return recording;
}

}  // namespace relief::tool
