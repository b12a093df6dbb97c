// relief-tool convert IMAGE [--out-dir DIR] [--mode ramp|colour] [--ramp COLOURS]
// [--fit contain|cover|stretch] [--force]; "color" is "colour" too.
#include "tools/convert_command.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "tools/command_line.h"
#include "tools/logo/convert_logo.h"
#include "tools/logo/ramp_palette.h"
#include "tools/tool_support.h"

namespace relief::tool {

namespace {

// Turns the command line into ConvertOptions, has convert_logo make the logo files and prints what
// came out. The mode and fit are parsed as text, since their validators work on names, and become
// enum values in the callback just before the conversion. The report goes to standard output and
// the warnings to standard error, so either can be redirected alone.
const char* fit_name(Fit fit) {
  switch (fit) {
    case Fit::Contain: return "contain";
    case Fit::Cover: return "cover";
    case Fit::Stretch: return "stretch";
  }
  return "";
}

void print_report(const ConvertOptions& options, const ConvertReport& report) {
  const Placement& place = report.placement;
  std::printf("read %s: %d x %d %s\n", options.image.c_str(), report.picture_width, report.picture_height,
              report.picture_format.c_str());
  // The ranges include both ends, hence the - 1: left 40 with 240 columns prints as columns 40 to
  // 279.
  std::printf("placed (%s) on columns %d to %d, rows %d to %d of the 320 x 200 screen\n", fit_name(options.fit),
              place.left, place.left + place.columns - 1, place.top, place.top + place.rows - 1);
  // Without --ramp the option is empty, so the default ramp is named here.
  const std::string palette = options.mode == PaletteMode::Colour
                                  ? std::string("colour palette")
                                  : "ramp " + options.ramp.value_or(std::string(kDefaultRamp));
  std::printf("wrote %s and %s (%s)\n", (options.out_dir / "logo.bin").c_str(), (options.out_dir / "logo.pal").c_str(),
              palette.c_str());
  for (const std::string& warning : report.warnings)
    std::fprintf(stderr, "relief-tool: warning: %s\n", warning.c_str());
}

// What the command line gives, before the names become choices.
struct ConvertArguments {
  // The two strings below start as the defaults that the help shows, so they must be names the
  // validators accept.
  ConvertOptions options;
  std::string mode = "ramp";
  std::string fit = "contain";
};

}  // namespace

void add_convert_command(CLI::App& app) {
  auto arguments = std::make_shared<ConvertArguments>();
  // A shorthand for registering the options; the callback captures the shared pointer instead,
  // which keeps the fields alive until parsing.
  ConvertOptions* options = &arguments->options;
  CLI::App* convert = app.add_subcommand("convert", "Make logo.bin and logo.pal from a PNG or JPEG picture");
  convert->add_option("IMAGE", options->image, "The picture: PNG (any kind) or JPEG")->type_name("")->required();
  convert->add_option("--out-dir", options->out_dir, "Folder to write logo.bin and logo.pal to")
      ->type_name("DIR")
      ->capture_default_str();
  // transform, unlike check, may rewrite the value: "color" is stored as "colour", the one
  // spelling the callback compares with.
  convert
      ->add_option("--mode", arguments->mode,
                   "ramp: pixels are the picture's brightness, the palette a gradient; colour: the picture's own "
                   "colours (libimagequant, no dithering), ordered by brightness")
      ->type_name("MODE")
      ->transform(one_of({"ramp", "colour"}, {{"color", "colour"}}))
      ->capture_default_str();
  convert->add_option("--ramp", options->ramp,
                      "Ramp colours from entry 0 to 255, e.g. black,#203060,#c08040,white; COLOUR@N puts one at "
                      "entry N (default " +
                          std::string(kDefaultRamp) + ")")
      ->type_name("COLOURS")
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            // Parsed only to test it; the result is dropped. CLI11 takes a returned text as the
            // error and an empty one as acceptance, so a bad ramp is reported as a usage error
            // before any conversion starts.
            try {
              parse_ramp(text);
            } catch (const ToolError& error) {
              return error.what();
            }
            return "";
          },
          ""));
  convert
      ->add_option("--fit", arguments->fit,
                   "Onto the 4:3 screen: contain (letterbox, black), cover (crop) or stretch (a 320 x 200 picture "
                   "stays pixel for pixel)")
      ->type_name("FIT")
      ->check(one_of({"contain", "cover", "stretch"}))
      ->capture_default_str();
  convert->add_flag("--force", options->force, "Replace existing logo.bin and logo.pal");
  convert->callback([arguments] {
    ConvertOptions& chosen = arguments->options;
    // Whatever is not "colour" becomes Ramp, so a third mode needs a case here as well as in the
    // validator.
    chosen.mode = arguments->mode == "colour" ? PaletteMode::Colour : PaletteMode::Ramp;
    const std::map<std::string, Fit> fits = {
        {"contain", Fit::Contain}, {"cover", Fit::Cover}, {"stretch", Fit::Stretch}};
    // at() throws for an unknown name; the --fit check admits just these three, so the two lists
    // must change together.
    chosen.fit = fits.at(arguments->fit);
    // The conversion runs first, as the argument: if it throws, no report claims that files were
    // written.
    print_report(chosen, convert_logo(chosen));
  });
}

}  // namespace relief::tool
