// The sample logo's heights and colours.
#include "tools/samples/sample_logo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/vga/screen_format.h"
#include "tools/image/png_writer.h"
#include "tools/logo/logo_files.h"
#include "tools/output/atomic_file.h"

namespace relief::tool {

namespace {

// Draws the logo from line segments and turns distance into height. Letters are strokes on a small
// grid, which word_strokes scales and places in screen pixels; sample_logo_heights then takes each
// pixel's distance to the nearest stroke and to the frame line and passes both through one bevel
// curve. write_sample_logo saves the result as a PNG and runs the converter on that file, so the
// picture has to be committed before the conversion starts.
struct Stroke {
  SamplePoint from, to;
};

// Letters on a grid 4 units wide and 6 tall, y downwards.
const std::vector<Stroke>& letter_strokes(char letter) {
  // The tables are static, so the reference handed back stays valid after the return.
  static const std::vector<Stroke> kR = {{{0, 0}, {0, 6}}, {{0, 0}, {3, 0}}, {{3, 0}, {4, 1}}, {{4, 1}, {4, 2}},
                                         {{4, 2}, {3, 3}}, {{3, 3}, {0, 3}}, {{2, 3}, {4, 6}}};
  static const std::vector<Stroke> kE = {{{0, 0}, {0, 6}}, {{0, 0}, {4, 0}}, {{0, 3}, {3, 3}}, {{0, 6}, {4, 6}}};
  static const std::vector<Stroke> kL = {{{0, 0}, {0, 6}}, {{0, 6}, {4, 6}}};
  static const std::vector<Stroke> kI = {{{2, 0}, {2, 6}}, {{1, 0}, {3, 0}}, {{1, 6}, {3, 6}}};
  static const std::vector<Stroke> kF = {{{0, 0}, {0, 6}}, {{0, 0}, {4, 0}}, {{0, 3}, {3, 3}}};
  switch (letter) {
    case 'R': return kR;
    case 'E': return kE;
    case 'L': return kL;
    case 'I': return kI;
    default: return kF;
  }
}

double distance_to_stroke(SamplePoint p, const Stroke& s) {
  const double dx = s.to.x - s.from.x;
  const double dy = s.to.y - s.from.y;
  const double length_squared = dx * dx + dy * dy;
  // How far along the stroke the nearest point lies, from 0 to 1; a stroke of no length uses its
  // start instead of dividing by zero. The clamp measures from the end points beyond the ends,
  // which rounds them: for (0, 0) to (0, 60), the point (3, 70) gets t = 1 and a distance of about
  // 10.4.
  double t = length_squared == 0 ? 0 : ((p.x - s.from.x) * dx + (p.y - s.from.y) * dy) / length_squared;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (s.from.x + t * dx), p.y - (s.from.y + t * dy));
}

// Laid out in pixels: six letters of 40 x 60, 8 apart, centred on row 100.
std::vector<Stroke> word_strokes() {
  constexpr double kUnit = 10.0;
  constexpr double kLetterAdvance = 4 * kUnit + 8;
  // The gap after the last letter is not counted: 6 * 48 - 8 = 280 pixels, so the word starts at
  // column 20 and ends at 300. Its rows run from 70 to 130.
  constexpr double kLeft = (kScreenWidth - (6 * kLetterAdvance - 8)) / 2.0;
  constexpr double kTop = kScreenHeight / 2.0 - 3 * kUnit;
  std::vector<Stroke> strokes;
  double left = kLeft;
  for (char letter : {'R', 'E', 'L', 'I', 'E', 'F'}) {
    for (const Stroke& s : letter_strokes(letter)) {
      strokes.push_back(
          {{left + s.from.x * kUnit, kTop + s.from.y * kUnit}, {left + s.to.x * kUnit, kTop + s.to.y * kUnit}});
    }
    left += kLetterAdvance;
  }
  return strokes;
}

double smoothstep(double edge0, double edge1, double x) {
  // edge0 may be the larger one, as bevel passes it: both differences change sign and the curve
  // falls with x. The edges must not be equal.
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A rounded bevel: `half_width` from the centre line, rising over `bevel` pixels.
double bevel(double distance, double half_width, double bevel_width) {
  return smoothstep(half_width, half_width - bevel_width, distance);
}

double frame_distance(SamplePoint p) {
  constexpr double kInset = 7.0;
  const double to_vertical = std::min(std::abs(p.x - kInset), std::abs(p.x - (kScreenWidth - 1 - kInset)));
  const double to_horizontal = std::min(std::abs(p.y - kInset), std::abs(p.y - (kScreenHeight - 1 - kInset)));
  const bool within_x = p.x >= kInset && p.x <= kScreenWidth - 1 - kInset;
  const bool within_y = p.y >= kInset && p.y <= kScreenHeight - 1 - kInset;
  // Each side counts only alongside its own length. A pixel diagonally outside a corner is beside
  // neither pair and keeps the huge distance, which bevel turns into no rise.
  double distance = 1e9;
  if (within_y) distance = std::min(distance, to_vertical);
  if (within_x) distance = std::min(distance, to_horizontal);
  return distance;
}

}  // namespace

std::vector<std::uint8_t> sample_logo_heights() {
  constexpr double kGround = 48;
  constexpr double kFrameTop = 132;
  constexpr double kLetterTop = 236;
  const std::vector<Stroke> strokes = word_strokes();
  std::vector<std::uint8_t> heights(kScreenWidth * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const SamplePoint p{static_cast<double>(x), static_cast<double>(y)};
      double nearest = 1e9;
      for (const Stroke& s : strokes) nearest = std::min(nearest, distance_to_stroke(p, s));
      double height = kGround;
      height += (kFrameTop - kGround) * bevel(frame_distance(p), 3.0, 2.5);
      // The higher of the two shapes wins instead of their sum, so heights stay between 48 and 236
      // and fit a byte unclamped. At 3.75 pixels from a stroke the bevel is halfway: 48 + 188 *
      // 0.5 = 142.
      height = std::max(height, kGround + (kLetterTop - kGround) * bevel(nearest, 6.0, 4.5));
      heights[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<std::uint8_t>(std::lround(height));
    }
  }
  return heights;
}

ConvertOptions sample_conversion(const std::filesystem::path& source, const std::filesystem::path& out_dir,
                                 Overwrite overwrite) {
  ConvertOptions options;
  options.image = source;
  options.out_dir = out_dir;
  options.ramp = std::string(kSampleLogoRamp);
  options.fit = Fit::Stretch;
  options.relief = Relief::None;
  options.overwrite = overwrite;
  return options;
}

void write_sample_logo(const std::filesystem::path& folder, Overwrite overwrite) {
  const std::string names[] = {std::string(kSampleSourceName), "logo.bin", "logo.pal"};
  require_folder(folder);
  // Checks all three names before the first write, so a refusal leaves the folder as it was.
  refuse_existing(folder, names, overwrite);
  // The source picture stays only when the pair made from it is written too.
  AtomicFile source(folder / names[0], overwrite);
  source.write(encode_grey_png({kScreenWidth, kScreenHeight}, sample_logo_heights()));
  // convert_logo is given the picture by its path, so it must be in place under its final name
  // first.
  source.commit();
  try {
    convert_logo(sample_conversion(folder / names[0], folder, overwrite));
  } catch (...) {
    if (overwrite == Overwrite::Refuse) source.withdraw();  // new, so nothing is lost; a replaced one cannot come back
    throw;
  }
}

}  // namespace relief::tool
