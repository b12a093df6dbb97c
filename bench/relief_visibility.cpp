// How much of a converted picture the sweep shows as relief, and how grainy:
//   relief_visibility [PICTURE | --font-scale N]
// Converts the picture (by default white "DEMO" on black, 640 x 480, in the
// 8 x 8 font with each font pixel 16 pixels square, or N) with each --relief
// and plays the intro on it. Of the picture's bright pixels that the light
// reaches in sweep frames 20 to 60, it counts those whose colour differs
// visibly from the same frame over a flat picture, by the measure that
// convert and info report (tools/record/relief_visibility.h). Grain is the mean distance of a pixel's light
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
#include "tools/record/relief_visibility.h"
#include "tools/samples/sample_gallery.h"

namespace relief {
namespace {

using namespace tool;

std::filesystem::path make_folder() {
  std::string name = (std::filesystem::temp_directory_path() / "relief-visibility-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) throw ToolError("cannot make a temporary folder");
  return name;
}

ConvertReport converted(const std::filesystem::path& picture, Relief relief, const std::filesystem::path& folder) {
  ConvertOptions options;
  options.image = picture;
  options.out_dir = folder;
  options.relief = relief;
  options.overwrite = Overwrite::Replace;
  const ConvertReport report = convert_logo(options);
  std::printf("  %-6s -> %s, width %g\n", std::string(relief_name(relief)).c_str(),
              std::string(relief_name(report.relief.relief)).c_str(), report.relief.width);
  return report;
}

void write_grey_picture(const std::filesystem::path& path, ImageSize size, std::span<const std::uint8_t> grey) {
  AtomicFile file(path, Overwrite::Replace);
  file.write(encode_grey_png(size, grey));
  file.commit();
}

// The mean distance of a light level from its left and right neighbours' mean, over the whole screen.
double grain(const Recording& shaped) {
  std::size_t steps = 0, neighbours = 0;
  for (int frame = kFirstMeasuredSweepFrame; frame <= kLastMeasuredSweepFrame; ++frame) {
    const DisplayFrame& a = *shaped.frames.at(static_cast<std::size_t>(frame - 1));
    for (std::size_t y = 1; y < 199; ++y) {
      for (std::size_t x = 1; x < 319; ++x) {
        const std::size_t i = y * 320 + x;
        steps += static_cast<std::size_t>(std::abs(2 * a.pixels[i] - a.pixels[i - 1] - a.pixels[i + 1]));
        ++neighbours;
      }
    }
  }
  return static_cast<double>(steps) / 2 / static_cast<double>(neighbours);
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
  const ConvertReport plain = converted(picture, Relief::None, folder);
  const std::vector<bool> bright = bright_pixels(std::span<const std::uint8_t, kScreenBytes>(plain.pixels));
  std::printf("%s: sweep frames %d to %d\n", picture.c_str(), kFirstMeasuredSweepFrame, kLastMeasuredSweepFrame);
  std::vector<std::string> rows;
  for (Relief relief : {Relief::None, Relief::Bevel, Relief::Soft, Relief::Auto}) {
    const ConvertReport shaped = converted(picture, relief, folder);
    const double visible =
        relief_visibility(std::span<const std::uint8_t, kScreenBytes>(shaped.pixels), shaped.levels, bright);
    char row[160];
    std::snprintf(row, sizeof row, "| %s | %.1f %% | %.2f |", std::string(relief_name(relief)).c_str(),
                  100 * visible, grain(record_intro({folder.string(), "", std::nullopt})));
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
