// Reading, fitting, choosing the palette, writing the pair.
#include "tools/logo/convert_logo.h"

#include "tools/base/tool_errors.h"
#include "tools/image/picture_reader.h"
#include "tools/logo/brightness.h"
#include "tools/logo/flatness.h"
#include "tools/logo/logo_files.h"
#include "tools/logo/logo_making.h"
#include "tools/logo/ramp_palette.h"
#include "tools/logo/transparency.h"

namespace relief::tool {

namespace {

const std::string kLogoNames[] = {"logo.bin", "logo.pal"};

std::vector<std::string> ramp_warnings(const std::vector<RampStop>& stops) {
  const std::optional<std::size_t> darker = first_darker_stop(stops);
  if (!darker) return {};
  return {"ramp colour '" + stops[*darker].text + "' is darker than '" + stops[*darker - 1].text +
          "' before it: the palette will not climb in brightness there, so the sweep's light and the relief "
          "will look wrong"};
}

// A contained picture far from the screen's shape (a banner, a tall column)
// leaves most of the screen to the letterbox.
constexpr double kLeastFilledShare = 0.4;

std::optional<std::string> small_on_screen(const Placement& place, Fit fit) {
  const double share = static_cast<double>(place.columns * place.rows) / (kScreenWidth * kScreenHeight);
  if (fit != Fit::Contain || share >= kLeastFilledShare) return std::nullopt;
  return "the picture fills only " + std::to_string(static_cast<int>(share * 100)) + "% of the screen (" +
         std::to_string(place.columns) + " x " + std::to_string(place.rows) +
         " pixels): --fit cover fills it with the picture's middle, --fit stretch with all of it drawn out";
}

std::vector<std::uint8_t> brightness_of(const Picture& screen) {
  std::vector<std::uint8_t> heights(screen.pixels.size());
  for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = brightness(screen.pixels[i]);
  return heights;
}

}  // namespace

ConvertReport convert_logo(const ConvertOptions& options) {
  if (options.mode == PaletteMode::Colour && options.ramp) throw UsageError("--ramp goes with --mode ramp only");
  const std::vector<RampStop> stops = parse_ramp(options.ramp.value_or(std::string(kDefaultRamp)));
  check_relief_options(options.relief, options.relief_width);
  std::optional<RgbPixel> asked_background;
  if (options.background) asked_background = parse_colour_text(*options.background);
  refuse_what_is_no_folder(options.out_dir);
  refuse_existing(options.out_dir, kLogoNames, options.overwrite);

  Picture picture = read_picture(
      options.image, [fit = options.fit](int width, int height) { return least_scale_for(width, height, fit); });
  ConvertReport report{
      picture.file_width, picture.file_height, picture.format, picture.steps, std::nullopt, {}, {}, {}};
  RgbPixel surround = asked_background.value_or(0);
  if (picture.has_alpha()) {
    const Background behind = background_for(picture, asked_background);
    surround = behind.colour;
    report.transparency = behind.reason;
    report.background_chosen = !asked_background;
    picture = composited(std::move(picture), surround);
  }
  const Picture& shown = picture;
  const Picture screen = fit_to_screen(shown, options.fit, surround);
  Logo logo = options.mode == PaletteMode::Ramp ? ramp_logo(screen, stops) : colour_logo(screen);
  report.placement = place_on_screen(shown.width, shown.height, options.fit);
  // Both modes judge the picture by its brightness, so they shape it alike.
  report.relief = choose_relief(options.relief, options.relief_width, brightness_of(screen), report.placement);
  shape_heights(logo.pixels, report.relief);
  write_logo_files(options.out_dir, logo.pixels, logo.levels, options.overwrite);

  if (options.mode == PaletteMode::Ramp) report.warnings = ramp_warnings(stops);
  if (const std::optional<std::string> flat = flatness(logo.pixels)) {
    report.warnings.push_back("the logo is flat: " + *flat);
  } else if (const std::optional<std::string> faint = faint_relief(logo.pixels)) {
    report.warnings.push_back("the sweep will show little of this logo: " + *faint);
  }
  if (const std::optional<std::string> small = small_on_screen(report.placement, options.fit)) {
    report.warnings.push_back(*small);
  }
  report.pixels = std::move(logo.pixels);
  report.levels = logo.levels;
  return report;
}

}  // namespace relief::tool
