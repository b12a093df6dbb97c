// Reading, fitting, choosing the palette, writing the pair.
#include "tools/logo/convert_logo.h"

#include <utility>

#include "tools/base/tool_errors.h"
#include "tools/image/picture_reader.h"
#include "tools/logo/logo_files.h"

namespace relief::tool {

namespace {

// Checks the choices and targets first, makes the whole logo in memory and writes the pair last,
// so a throw from an earlier step comes before the write.
const std::string kLogoNames[] = {"logo.bin", "logo.pal"};

}  // namespace

ConvertReport convert_logo(const ConvertOptions& options) {
  const LogoChoices& choices = options;
  check_choices(choices);
  refuse_what_is_no_folder(options.out_dir);
  refuse_existing(options.out_dir, kLogoNames, options.overwrite);

  Picture picture = read_picture(
      options.image, [fit = options.fit](int width, int height) { return least_scale_for(width, height, fit); });
  // Copied out here because the next line moves the picture away; the four empty members are
  // filled from `made` below.
  ConvertReport report{picture.file_width, picture.file_height, picture.format, picture.steps, {}, {}, {}, {}};
  MadeLogo made = make_logo(std::move(picture), choices, colour_logo);
  // The write comes before the pixels are moved into the report, since afterwards made.logo would
  // no longer hold them.
  write_logo_files(options.out_dir, made.logo.pixels, made.logo.levels, options.overwrite);
  report.transparency = std::move(made.transparency);
  report.background_chosen = made.background_chosen;
  report.placement = made.placement;
  report.relief = std::move(made.relief);
  report.warnings = std::move(made.warnings);
  report.pixels = std::move(made.logo.pixels);
  report.levels = made.logo.levels;
  return report;
}

}  // namespace relief::tool
