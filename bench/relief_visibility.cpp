// How much of a converted picture the sweep shows as relief, and how grainy:
//   relief_visibility [PICTURE | --font-scale N]
// Converts the picture (by default white "DEMO" on black, 640 x 480, in the
// 8 x 8 font with each font pixel 16 pixels square, or N) with each --relief
// and plays the intro on it. Of the picture's bright pixels that the light
// reaches in sweep frames 20 to 60, it counts those whose colour differs
// visibly (by 8 or more of 255 in a channel, two DAC levels) from the same
// frame over a flat picture. Grain is the mean distance of a pixel's light
// level from the mean of its left and right neighbours in those frames, over
// the whole screen: pixel-scale speckle, to which smooth shading adds next to
// nothing.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/base/tool_errors.h"
#include "tools/image/picture_reader.h"
#include "tools/image/png_writer.h"
#include "tools/logo/brightness.h"
#include "tools/logo/convert_logo.h"
#include "tools/output/atomic_file.h"
#include "tools/record/intro_capture.h"
#include "tools/samples/sample_gallery.h"

namespace relief {
namespace {

using namespace tool;

constexpr int kFirstFrame = 20;
constexpr int kLastFrame = 60;
constexpr int kVisibleStep = 8;

std::filesystem::path make_folder() {
  std::string name = (std::filesystem::temp_directory_path() / "relief-visibility-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) throw ToolError("cannot make a temporary folder");
  return name;
}

Recording converted_run(const std::filesystem::path& picture, Relief relief, const std::filesystem::path& folder) {
  ConvertOptions options;
  options.image = picture;
  options.out_dir = folder;
  options.relief = relief;
  options.overwrite = Overwrite::Replace;
  const ConvertReport report = convert_logo(options);
  std::printf("  %-6s -> %s, width %g\n", std::string(relief_name(relief)).c_str(),
              std::string(relief_name(report.relief.relief)).c_str(), report.relief.width);
  return record_intro({folder.string(), "", std::nullopt});
}

void write_grey_picture(const std::filesystem::path& path, ImageSize size, std::span<const std::uint8_t> grey) {
  AtomicFile file(path, Overwrite::Replace);
  file.write(encode_grey_png(size, grey));
  file.commit();
}

// The same ramp over a flat picture: only the light's own spot shows.
Recording flat_run(const std::filesystem::path& folder) {
  const std::vector<std::uint8_t> flat(kScreenBytes, 128);
  write_grey_picture(folder / "flat.png", {kScreenWidth, kScreenHeight}, flat);
  ConvertOptions options;
  options.image = folder / "flat.png";
  options.out_dir = folder;
  options.fit = Fit::Stretch;
  options.relief = Relief::None;
  options.overwrite = Overwrite::Replace;
  convert_logo(options);
  return record_intro({folder.string(), "", std::nullopt});
}

struct Figures {
  double visible = 0;  // share of the lit bright pixels that differ visibly
  double grain = 0;    // mean distance of a light level from its neighbours' mean
};

int channel_step(const DisplayFrame& a, const DisplayFrame& b, std::size_t i) {
  int largest = 0;
  for (std::size_t k = 0; k < 3; ++k) {
    largest = std::max(largest, std::abs(a.colours[3 * a.pixels[i] + k] - b.colours[3 * b.pixels[i] + k]));
  }
  return largest;
}

Figures measure(const Recording& shaped, const Recording& flat, const std::vector<bool>& bright) {
  std::size_t lit = 0, differing = 0, steps = 0, neighbours = 0;
  for (int frame = kFirstFrame; frame <= kLastFrame; ++frame) {
    const DisplayFrame& a = *shaped.frames.at(static_cast<std::size_t>(frame - 1));
    const DisplayFrame& b = *flat.frames.at(static_cast<std::size_t>(frame - 1));
    for (std::size_t y = 1; y < 199; ++y) {
      for (std::size_t x = 1; x < 319; ++x) {
        const std::size_t i = y * 320 + x;
        steps += static_cast<std::size_t>(std::abs(2 * a.pixels[i] - a.pixels[i - 1] - a.pixels[i + 1]));
        ++neighbours;
        if (!bright[i] || b.pixels[i] == 0) continue;
        ++lit;
        if (channel_step(a, b, i) >= kVisibleStep) ++differing;
      }
    }
  }
  return {lit == 0 ? 0 : static_cast<double>(differing) / static_cast<double>(lit),
          static_cast<double>(steps) / 2 / static_cast<double>(neighbours)};
}

int run(int argc, char** argv) {
  const std::filesystem::path folder = make_folder();
  const bool drawn = argc == 1 || std::string(argv[1]) == "--font-scale";
  std::filesystem::path picture = drawn ? folder / "demo.png" : std::filesystem::path(argv[1]);
  if (drawn) {
    const int scale = argc > 2 ? std::atoi(argv[2]) : 16;
    if (scale < 1 || scale > 20) throw ToolError("--font-scale must be 1 to 20");
    const GreyPicture demo = draw_pixel_font_text("DEMO", scale, 640, 480);
    write_grey_picture(picture, {demo.width, demo.height}, demo.grey);
  }
  // The bright pixels as the screen shows them: the picture fitted, by the converter with no shaping.
  ConvertOptions plain;
  plain.image = picture;
  plain.out_dir = folder;
  plain.relief = Relief::None;
  plain.overwrite = Overwrite::Replace;
  convert_logo(plain);
  std::vector<bool> bright(kScreenBytes);
  {
    const std::vector<std::uint8_t> heights = [&] {
      std::FILE* file = std::fopen((folder / "logo.bin").c_str(), "rb");
      std::vector<std::uint8_t> bytes(7 + kScreenBytes);
      const std::size_t got = file ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
      if (file) std::fclose(file);
      if (got != bytes.size()) throw ToolError("cannot read the converted logo.bin back");
      return std::vector<std::uint8_t>(bytes.begin() + 7, bytes.end());
    }();
    const int lowest = *std::min_element(heights.begin(), heights.end());
    const int highest = *std::max_element(heights.begin(), heights.end());
    for (std::size_t i = 0; i < kScreenBytes; ++i) bright[i] = heights[i] * 2 > lowest + highest;
  }
  std::printf("%s: sweep frames %d to %d\n", picture.c_str(), kFirstFrame, kLastFrame);
  std::vector<std::string> rows;
  for (Relief relief : {Relief::None, Relief::Bevel, Relief::Soft, Relief::Auto}) {
    const Recording shaped = converted_run(picture, relief, folder);
    const Recording flat = flat_run(folder);
    const Figures figures = measure(shaped, flat, bright);
    char row[160];
    std::snprintf(row, sizeof row, "| %s | %.1f %% | %.2f |", std::string(relief_name(relief)).c_str(),
                  100 * figures.visible, figures.grain);
    rows.emplace_back(row);
  }
  std::printf("| --relief | lit bright pixels that differ visibly | grain (light levels, 0 to 250) |\n|---|---|---|\n");
  for (const std::string& row : rows) std::printf("%s\n", row.c_str());
  std::filesystem::remove_all(folder);
  return 0;
}

}  // namespace
}  // namespace relief

int main(int argc, char** argv) {
  try {
    return relief::run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "relief_visibility: %s\n", error.what());
    return 1;
  }
}
