// The two headless runs behind the relief-visibility figure.
#include "tools/record/relief_visibility.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "intro/phases.h"
#include "intro/timeline.h"
#include "platform/dos/console.h"
#include "platform/hosts/headless/headless_host.h"
#include "platform/vga/dac_colour.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {

namespace {

// Measures how differently the sweep lights a logo and a flat picture with the same palette. Each
// picture gets its own headless run, whose sink keeps the screen and DAC of the measured sweep
// frames. The two sets are then compared frame by frame and pixel by pixel, as displayed colours,
// and the share that differs enough becomes the figure. The comparison relies on both runs giving
// the same number of frames, so that equal indexes mean equal moments.
constexpr int kVisibleStep = 8;
// Both ends are measured: 60 - 20 + 1 = 41 frames.
constexpr std::size_t kMeasuredFrames = kLastMeasuredSweepFrame - kFirstMeasuredSweepFrame + 1;

struct SweepFrame {
  std::vector<std::uint8_t> screen;
  DacLevels dac{};
};

class MeasuredFrames final : public FrameSink {
 public:
  void on_retrace_start(const FrameView& view) override {
    if (view.retrace_number < sweepFrameRetrace(kFirstMeasuredSweepFrame) ||
        view.retrace_number > sweepFrameRetrace(kLastMeasuredSweepFrame)) {
      return;
    }
    SweepFrame frame{{view.screen.begin(), view.screen.end()}, {}};
    std::copy(view.dac.begin(), view.dac.end(), frame.dac.begin());
    frames.push_back(std::move(frame));
  }

  std::vector<SweepFrame> frames;
};

class Silent final : public Console {
 public:
  void write_text(std::string_view) override {}
  bool is_interactive() override { return false; }
  void wait_for_key() override {}
};

// The intro on an infinitely fast PC, so that it paces one retrace a sweep frame.
std::vector<SweepFrame> sweep_frames(std::span<const std::uint8_t, kScreenBytes> pixels,
                                     std::span<const std::uint8_t, kDacLevels> levels) {
  MemoryFolder folder = logo_in_memory(pixels, levels);
  PcConfig config;
  // The configuration only points to the folder, which must therefore outlive the run.
  config.memory_folder = &folder;
  Silent console;
  MeasuredFrames sink;
  run_headless([](RunTimeServices& run_time, PortIo& ports) { runIntro(run_time, ports); }, config, console, &sink);
  // A member of a local is not moved from by itself, so without std::move every screen would be
  // copied.
  return std::move(sink.frames);
}

int channel_step(const SweepFrame& a, const SweepFrame& b, std::size_t i) {
  int largest = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    // Each index is looked up in its own frame's DAC, so different indexes of equal colour give 0.
    // The largest channel counts, not the sum: (100, 40, 40) against (92, 44, 40) gives 8.
    largest = std::max(largest, std::abs(dac_level_to_8bit(a.dac[3u * a.screen[i] + k]) -
                                         dac_level_to_8bit(b.dac[3u * b.screen[i] + k])));
  }
  return largest;
}

}  // namespace

std::vector<bool> bright_pixels(std::span<const std::uint8_t, kScreenBytes> pixels) {
  const auto [lowest, highest] = std::minmax_element(pixels.begin(), pixels.end());
  std::vector<bool> bright(kScreenBytes);
  // Doubling the pixel avoids rounding the middle: for values from 10 to 201, 105 is not bright
  // (210 against 211) but 106 is. In a picture of one value no pixel is bright.
  for (std::size_t i = 0; i < kScreenBytes; ++i) bright[i] = pixels[i] * 2 > *lowest + *highest;
  return bright;
}

double relief_visibility(std::span<const std::uint8_t, kScreenBytes> pixels,
                         std::span<const std::uint8_t, kDacLevels> levels, const std::vector<bool>& bright) {
  const std::array<std::uint8_t, kScreenBytes> flat = [] {
    std::array<std::uint8_t, kScreenBytes> heights{};
    heights.fill(128);
    return heights;
  }();
  const std::vector<SweepFrame> shaped = sweep_frames(pixels, levels);
  const std::vector<SweepFrame> plain = sweep_frames(flat, levels);
  // A run that ended early has too few frames to index below, and the figure is then 0.
  if (shaped.size() != kMeasuredFrames || plain.size() != kMeasuredFrames) return 0;
  std::size_t lit = 0, differing = 0;
  for (std::size_t f = 0; f < kMeasuredFrames; ++f) {
    for (std::size_t y = 1; y < kScreenHeight - 1; ++y) {
      for (std::size_t x = 1; x < kScreenWidth - 1; ++x) {
        const std::size_t i = y * kScreenWidth + x;
        // The flat run decides where the light reaches: index 0 there counts as unlit, whatever
        // the logo's own run shows. A pixel is counted afresh in each frame, so the share is over
        // pixel-frames.
        if (!bright[i] || plain[f].screen[i] == 0) continue;
        ++lit;
        if (channel_step(shaped[f], plain[f], i) >= kVisibleStep) ++differing;
      }
    }
  }
  // With no bright pixel lit there is nothing to divide by.
  return lit == 0 ? 0 : static_cast<double>(differing) / static_cast<double>(lit);
}

std::string relief_visibility_line(std::span<const std::uint8_t, kScreenBytes> pixels,
                                   std::span<const std::uint8_t, kDacLevels> levels) {
  const double share = relief_visibility(pixels, levels, bright_pixels(pixels));
  return "relief visibility: " + std::to_string(static_cast<int>(std::lround(share * 100))) +
         "% (of the logo's bright pixels that the light reaches in sweep frames " +
         std::to_string(kFirstMeasuredSweepFrame) + " to " + std::to_string(kLastMeasuredSweepFrame) +
         ", the share it shades visibly unlike a flat logo)";
}

}  // namespace relief::tool
