// Reading, fitting, choosing the palette, writing the pair.
#include "tools/logo/convert_logo.h"

#include "tools/cli/tool_support.h"
#include "tools/image/picture_reader.h"
#include "tools/logo/logo_files.h"
#include "tools/logo/logo_making.h"
#include "tools/logo/ramp_palette.h"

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

}  // namespace

ConvertReport convert_logo(const ConvertOptions& options) {
  if (options.mode == PaletteMode::Colour && options.ramp) throw ToolError("--ramp goes with --mode ramp only");
  const std::vector<RampStop> stops = parse_ramp(options.ramp.value_or(std::string(kDefaultRamp)));
  check_relief_options(options.relief, options.relief_width);
  require_folder(options.out_dir);
  refuse_existing(options.out_dir, kLogoNames, options.overwrite);

  const Picture picture = read_picture(options.image);
  const Picture screen = fit_to_screen(picture, options.fit);
  Logo logo = options.mode == PaletteMode::Ramp ? ramp_logo(screen, stops) : colour_logo(screen);
  const Placement placement = place_on_screen(picture.width, picture.height, options.fit);
  const ReliefChoice relief = choose_relief(options.relief, options.relief_width, logo.pixels, placement);
  shape_heights(logo.pixels, relief);
  write_logo_files(options.out_dir, logo.pixels, logo.levels, options.overwrite);

  ConvertReport report{picture.width, picture.height, picture.format, placement, relief, {}};
  if (options.mode == PaletteMode::Ramp) report.warnings = ramp_warnings(stops);
  return report;
}

}  // namespace relief::tool
