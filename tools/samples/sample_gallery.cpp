// The gallery's pictures, drawn in code, and the conversions that make its pairs.
#include "tools/samples/sample_gallery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/text/font8x8.h"
#include "tools/base/tool_errors.h"
#include "tools/image/png_writer.h"
#include "tools/logo/logo_files.h"
#include "tools/output/atomic_file.h"
#include "tools/samples/sample_logo.h"

namespace relief::tool {

namespace {

// 640 x 480 fills the 4:3 screen: the pictures are drawn as a user's would be.
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;

// The vector starts out all zeros, so the picture is black and a drawer need only set what is lit.
// Each side is widened before the product, which keeps the multiplication out of int.
GreyPicture blank_picture(int width, int height) {
  return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))};
}

// Nothing is checked here: x and y must already lie inside the picture, since a negative one would
// turn into a huge index. In a picture 640 wide, (2, 1) is element 642.
std::uint8_t& at(GreyPicture& picture, int x, int y) {
  return picture
      .grey[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + static_cast<std::size_t>(x)];
}

GreyPicture relief_word() { return {kScreenWidth, kScreenHeight, sample_logo_heights()}; }

// Crossings of a ray to the right with the polygon's sides.
bool inside_polygon(SamplePoint p, std::span<const SamplePoint> corners) {
  bool inside = false;
  // j trails i by one and starts at the last corner, so the closing side is tested too. With no
  // corners size() - 1 wraps round, but the loop never runs and j is not used.
  for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    const SamplePoint a = corners[i];
    const SamplePoint b = corners[j];
    // A side counts when exactly one of its ends lies below the point, so a corner level with the
    // ray is not counted twice. Level sides fail that test first, which also keeps b.y - a.y from
    // being zero in the division.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

// A medal: a raised rim and a fine inner ring around a field with sixteen
// beads and a five-pointed star, each a flat level with hard edges.
GreyPicture round_emblem() {
  constexpr SamplePoint kCentre{kPictureWidth / 2.0, kPictureHeight / 2.0};
  std::array<SamplePoint, 10> star{};
  for (std::size_t k = 0; k < star.size(); ++k) {
    // Ten corners 36 degrees apart, starting straight up because y grows downwards: corner 0 is
    // (320, 100) on the outer radius, and corner 5 is (320, 296) on the inner one.
    const double angle = -std::numbers::pi / 2 + static_cast<double>(k) * std::numbers::pi / 5;
    const double radius = k % 2 == 0 ? 140 : 56;
    star[k] = {kCentre.x + radius * std::cos(angle), kCentre.y + radius * std::sin(angle)};
  }
  GreyPicture picture = blank_picture(kPictureWidth, kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      // Pixels are sampled at their middles, so columns 319 and 320 both lie half a pixel from the
      // centre and the medal comes out symmetric.
      const SamplePoint p{x + 0.5, y + 0.5};
      const double r = std::hypot(p.x - kCentre.x, p.y - kCentre.y);
      // The angle in sixteenths of a turn, so each whole number is the middle of a bead. The
      // rounding remainder, back in radians, is the angle from the nearest bead, and one distance
      // then serves for all sixteen: at 45 degrees the value is 2, the remainder 0, and the
      // distance |r - 160|.
      const double bead_angle = std::atan2(p.y - kCentre.y, p.x - kCentre.x) / (2 * std::numbers::pi) * 16;
      const double bead_phase = (bead_angle - std::round(bead_angle)) * 2 * std::numbers::pi / 16;
      const double from_bead = std::hypot(r * std::sin(bead_phase), r * std::cos(bead_phase) - 160);
      std::uint8_t level = 0;
      // Later levels replace earlier ones, so the field comes first. The raised shapes keep clear
      // of each other: the star reaches 140, the beads span 152 to 168 and the inner ring starts
      // at 174.
      if (r <= 220) level = 80;
      if ((r >= 194 && r <= 220) || (r >= 174 && r <= 182)) level = 170;
      if (from_bead <= 8) level = 200;
      if (inside_polygon(p, star)) level = 250;
      at(picture, x, y) = level;
    }
  }
  return picture;
}

GreyPicture mode_13_word() { return draw_pixel_font_text("MODE\n13", 14, kPictureWidth, kPictureHeight); }

// Value noise on a lattice, from a hash, so the picture is the same everywhere.
double lattice(int x, int y, std::uint32_t seed) {
  // All the mixing is unsigned, where overflow wraps by definition and negative coordinates
  // convert predictably. The low 24 bits divided by their largest value give 0 to 1, both ends
  // included.
  std::uint32_t h =
      static_cast<std::uint32_t>(x) * 0x8DA6B343u ^ static_cast<std::uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return static_cast<double>(h & 0xFFFFFF) / 0xFFFFFF;
}

// Runs from 0 to 1 with zero slope and zero curvature at both ends, so neighbouring noise cells
// join without a crease; the middle stays put, fade(0.5) = 0.5.
double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

double value_noise(double x, double y, std::uint32_t seed) {
  // floor, not a bare cast: the turned coordinates of mountain_terrain go negative, and rounding
  // towards zero would pick the wrong cell and push the fraction below 0. Blending four corners
  // with weights from 0 to 1 keeps the result in that range too.
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const double tx = fade(x - x0);
  const double ty = fade(y - y0);
  const double top = lattice(x0, y0, seed) + tx * (lattice(x0 + 1, y0, seed) - lattice(x0, y0, seed));
  const double bottom = lattice(x0, y0 + 1, seed) + tx * (lattice(x0 + 1, y0 + 1, seed) - lattice(x0, y0 + 1, seed));
  return top + ty * (bottom - top);
}

// Mountains seen from above, bright where high: ridged noise over broad
// hills, lakes in the hollows, and a camera's grain on top.
GreyPicture mountain_terrain() {
  GreyPicture picture = blank_picture(kPictureWidth, kPictureHeight);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      double height = 0;
      double amplitude = 0.5;
      double frequency = 1.0 / 240;
      double u = x, v = y;
      for (std::uint32_t octave = 0; octave < 7; ++octave) {
        const double n = value_noise(u * frequency, v * frequency, octave + 1);
        const double ridge = 1 - std::abs(2 * n - 1);
        // The first octave is plain noise in cells 240 pixels wide, which makes the broad hills.
        // In the others a noise value of 0.5 becomes a sharp crest adding 0.7 of the amplitude,
        // while 0 or 1 takes away 0.3 of it.
        height += amplitude * (octave == 0 ? n : ridge * ridge - 0.3);
        amplitude *= 0.55;
        frequency *= 2.03;
        // Each octave turned by a different angle, so no lattice lines up with the next.
        const double turned = 0.8 * u - 0.6 * v;
        // Both new coordinates need both old ones, so the new u waits in `turned` until v is done.
        // 0.8 and 0.6 make a pure rotation, which leaves the cell size to the frequency alone.
        v = 0.6 * u + 0.8 * v + 37;
        u = turned + 11;
      }
      const double lake = 0.3;
      height = std::max(height, lake);
      // Whole coordinates give every pixel its own hash value, from -5 to 5 after scaling. Seed 99
      // stays apart from the octaves' 1 to 7.
      const double grain = (lattice(x, y, 99) - 0.5) * 10;
      // Lake level maps to 24 before grain, and a height of 0.85 already reaches 255. Peaks can go
      // higher, so the clamp has to come before the cast, which would wrap them to dark.
      const long level = std::lround((height - lake) * 420 + 24 + grain);
      at(picture, x, y) = static_cast<std::uint8_t>(std::clamp(level, 0L, 255L));
    }
  }
  return picture;
}

// Each name is also the output folder, so names must differ. The last field is a function pointer:
// a picture is drawn only when write_gallery calls it.
constexpr GallerySample kSamples[] = {
    {"relief", "the sample: \"RELIEF\" drawn as heights, converted with --relief none", kSampleLogoRamp, Fit::Stretch,
     Relief::None, relief_word},
    {"emblem", "a round medal of flat levels: star, beads, rings; bevelled by the default",
     "black,#2a1606@60,#7a4c14@130,#d8a838@200,#fff4c8", Fit::Contain, Relief::Auto, round_emblem},
    {"mode13", "\"MODE 13\" in the 8 x 8 pixel font, white on black; bevelled by the default",
     "black,#061c2a@70,#147888@150,#8ae4dc@215,white", Fit::Contain, Relief::Auto, mode_13_word},
    {"terrain", "mountains from above, bright where high, with a camera's grain; softened by the default",
     "black,#0c2a5a@24,#2c6e3a@90,#8a7a40@160,#c8b8a0@215,white", Fit::Contain, Relief::Auto, mountain_terrain},
};

}  // namespace

std::span<const GallerySample> gallery_samples() { return kSamples; }

GreyPicture draw_pixel_font_text(std::string_view text, int scale, int width, int height) {
  // Capitals stand on glyph rows 0 to 6 and columns 1 to 5 of their 8 x 8 cell.
  std::vector<std::string_view> lines;
  // The bound includes text.size(), so an empty text or a final line break still yields an empty
  // line. "MODE\n13" gives start 0, then 5, then 8, which ends the loop.
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::size_t longest = 0;
  for (std::string_view line : lines) longest = std::max(longest, line.size());
  // The three blank columns of a cell are left out so that the ink is what gets centred: four
  // letters at scale 14 are (32 - 3) * 14 = 406 pixels wide.
  const int ink_width = (static_cast<int>(longest) * kGlyphWidth - 3) * scale;
  const int ink_height = (static_cast<int>(lines.size()) * kGlyphHeight - 1) * scale;
  GreyPicture picture = blank_picture(width, height);
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const int line_width = (static_cast<int>(lines[line].size()) * kGlyphWidth - 3) * scale;
    // Shorter lines are centred within the longest, and one scaled column is taken off because the
    // ink starts at column 1. In 640 pixels "MODE" gets left = 117 - 14 = 103, with ink from 117.
    const int left = (width - ink_width) / 2 + (ink_width - line_width) / 2 - scale;
    const int top = (height - ink_height) / 2 + static_cast<int>(line) * kGlyphHeight * scale;
    for (std::size_t c = 0; c < lines[line].size(); ++c) {
      const auto rows = glyph_rows(lines[line][c]);
      for (int gy = 0; gy < kGlyphHeight; ++gy) {
        for (int gx = 0; gx < kGlyphWidth; ++gx) {
          if ((rows[static_cast<std::size_t>(gy)] & (0x80 >> gx)) == 0) continue;
          for (int py = 0; py < scale; ++py) {
            for (int px = 0; px < scale; ++px) {
              const int x = left + (static_cast<int>(c) * kGlyphWidth + gx) * scale + px;
              const int y = top + gy * scale + py;
              // Text larger than the picture is cut off at its edges; at() itself would write
              // outside the buffer.
              if (x >= 0 && x < width && y >= 0 && y < height) at(picture, x, y) = 255;
            }
          }
        }
      }
    }
  }
  return picture;
}

ConvertOptions gallery_conversion(const GallerySample& sample, const std::filesystem::path& source,
                                  const std::filesystem::path& out_dir, Overwrite overwrite) {
  ConvertOptions options;
  options.image = source;
  options.out_dir = out_dir;
  options.ramp = std::string(sample.ramp);
  options.fit = sample.fit;
  options.relief = sample.relief;
  options.overwrite = overwrite;
  return options;
}

void write_gallery(const std::filesystem::path& folder, Overwrite overwrite) {
  require_folder(folder);
  const std::string names[] = {std::string(kGallerySourceName), "logo.bin", "logo.pal"};
  // A full pass of checks before the first write, so a clash in the last sample leaves the earlier
  // ones untouched. A folder that does not exist yet has nothing to clash with.
  for (const GallerySample& sample : kSamples) {
    if (std::filesystem::is_directory(folder / sample.name)) refuse_existing(folder / sample.name, names, overwrite);
  }
  for (const GallerySample& sample : kSamples) {
    const std::filesystem::path sample_folder = folder / sample.name;
    std::filesystem::create_directories(sample_folder);
    const GreyPicture picture = sample.draw();
    AtomicFile source(sample_folder / names[0], overwrite);
    source.write(encode_grey_png({picture.width, picture.height}, picture.grey));
    // The commit must come before convert_logo, which is given this picture by its path.
    source.commit();
    convert_logo(gallery_conversion(sample, sample_folder / names[0], sample_folder, overwrite));
  }
}

}  // namespace relief::tool
