// Sixels from the colour registers: the palette once, then six rows at a
// time, one run-length-coded line per colour that the six rows use.
#include "platform/hosts/terminal/sixel_image.h"

#include "platform/hosts/terminal/terminal_picture.h"

#include <array>
#include <cstdint>
#include <vector>

namespace relief {

namespace {

constexpr int kBandRows = 6;
// A sixel's six bits ride on characters from '?' (none set) on.
constexpr char kSixelBase = '?';
// Repeats shorter than this are cheaper written out than as "!count".
constexpr int kShortestRepeat = 4;

// A sixel colour is given in percent of full intensity.
int percent_of(std::uint8_t level) { return (level * 100 + 127) / 255; }

// Source columns in runs: output columns that show the same source column.
struct ColumnRun {
  int source = 0;
  int count = 0;
};

std::vector<ColumnRun> column_runs(int width_px) {
  std::vector<ColumnRun> runs;
  for (const int source : nearest_source(width_px, kScreenWidth)) {
    if (!runs.empty() && runs.back().source == source) {
      ++runs.back().count;
    } else {
      runs.push_back({source, 1});
    }
  }
  return runs;
}

void append_repeat(std::string& out, char sixel, int count) {
  if (count >= kShortestRepeat) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

std::string sixel_image(const DisplayFrame& frame, int width_px, int height_px) {
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width_px) + ";" + std::to_string(height_px);
  std::array<bool, 256> used{};
  for (const std::uint8_t pixel : frame.pixels) used[pixel] = true;
  for (std::size_t colour = 0; colour < used.size(); ++colour) {
    if (!used[colour]) continue;
    out += "#" + std::to_string(colour) + ";2";
    for (std::size_t channel = 0; channel < 3; ++channel) {
      out += ";" + std::to_string(percent_of(frame.colours[colour * 3 + channel]));
    }
  }
  const std::vector<ColumnRun> runs = column_runs(width_px);
  const std::vector<int> rows = nearest_source(height_px, kScreenHeight);
  // Each colour's sixels across the band's runs, and the colours the band uses, in order of first use.
  std::vector<std::uint8_t> bits(256 * runs.size());
  std::array<bool, 256> in_band{};
  std::vector<std::uint8_t> band_colours;
  for (int top = 0; top < height_px; top += kBandRows) {
    for (const std::uint8_t colour : band_colours) in_band[colour] = false;
    band_colours.clear();
    for (int row = top; row < top + kBandRows && row < height_px; ++row) {
      const std::uint8_t* source = frame.pixels.data() + rows[static_cast<std::size_t>(row)] * kScreenWidth;
      const auto bit = static_cast<std::uint8_t>(1U << (row - top));
      for (std::size_t run = 0; run < runs.size(); ++run) {
        const std::uint8_t colour = source[runs[run].source];
        if (!in_band[colour]) {
          in_band[colour] = true;
          band_colours.push_back(colour);
          std::fill_n(bits.begin() + static_cast<std::ptrdiff_t>(colour * runs.size()), runs.size(), 0);
        }
        bits[colour * runs.size() + run] |= bit;
      }
    }
    for (std::size_t k = 0; k < band_colours.size(); ++k) {
      if (k > 0) out += '$';  // back to the band's start for the next colour
      out += '#' + std::to_string(band_colours[k]);
      const std::uint8_t* line = bits.data() + band_colours[k] * runs.size();
      char pending = kSixelBase;
      int count = 0;
      for (std::size_t run = 0; run < runs.size(); ++run) {
        const char sixel = static_cast<char>(kSixelBase + line[run]);
        if (sixel != pending) {
          append_repeat(out, pending, count);
          pending = sixel;
          count = 0;
        }
        count += runs[run].count;
      }
      // Nothing set to the line's end needs no sixels.
      if (pending != kSixelBase) append_repeat(out, pending, count);
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace relief
