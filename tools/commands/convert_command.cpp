// relief-tool convert IMAGE [--out-dir DIR] [--mode ramp|colour] [--ramp COLOURS]
// [--fit contain|cover|stretch] [--relief auto|bevel|soft|none] [--relief-width PIXELS] [--background COLOUR]
// [--force];
// "color" is "colour" too.
#include "tools/commands/convert_command.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "tools/base/tool_errors.h"
#include "tools/cli/command_line.h"
#include "tools/cli/completion_hints.h"
#include "tools/cli/overwrite_option.h"
#include "tools/cli/reports.h"
#include "tools/logo/convert_logo.h"
#include "tools/logo/ramp_palette.h"
#include "tools/record/relief_visibility.h"

namespace relief::tool {

namespace {

// Registers the convert command, which makes logo.bin and logo.pal from a picture and tells on
// standard error how it did so. Parsing fills one shared ConvertArguments: values that need no
// lookup go straight into its ConvertOptions, while mode, fit and relief stay words. When parsing
// is done, the callback turns the words into enum values, runs convert_logo on the options and
// hands the returned report to print_report.
std::string number_text(double number) {
  char text[32];
  // %g drops trailing zeros, so 1.5 prints as 1.5 and 3.0 as 3 in the help. It keeps six
  // significant digits, which fits in 32 bytes even with a sign and an exponent.
  std::snprintf(text, sizeof text, "%g", number);
  return text;
}

// Everything here goes to standard error, in the order the conversion is told: what was read, how
// it was placed, the relief, how visible that is, and the files. It is called only when --quiet is
// not given, so nothing a user must see belongs here; warnings are printed by print_report.
void print_steps(const ConvertOptions& options, const ConvertReport& report) {
  std::fprintf(stderr, "read %s: %d x %d %s\n", options.image == "-" ? "standard input" : options.image.c_str(),
               report.picture_width, report.picture_height, report.picture_format.c_str());
  for (const std::string& step : report.reading) std::fprintf(stderr, "  %s\n", step.c_str());
  if (report.transparency) {
    std::fprintf(stderr, "transparency: composited %s%s\n", report.transparency->c_str(),
                 report.background_chosen ? " (--background COLOUR to choose)" : "");
  }
  const std::vector<std::string> placed = placement_lines(report.placement, options.fit);
  // The first placement line stands at the margin and later ones are indented by two spaces, so
  // they read as details of the first.
  for (std::size_t i = 0; i < placed.size(); ++i) std::fprintf(stderr, "%s%s\n", i > 0 ? "  " : "", placed[i].c_str());
  std::fprintf(stderr, "relief: %s\n", relief_description(report.relief).c_str());
  // The span's length is part of its type, so report.pixels must hold exactly kScreenBytes bytes.
  std::fprintf(stderr, "%s\n",
               relief_visibility_line(std::span<const std::uint8_t, kScreenBytes>(report.pixels), report.levels)
                   .c_str());
  // The same kDefaultRamp that the help of --ramp names stands in when no ramp was given. In
  // colour mode a ramp is not mentioned, even if one was given.
  const std::string palette = options.mode == PaletteMode::Colour
                                  ? std::string("colour palette")
                                  : "ramp " + options.ramp.value_or(std::string(kDefaultRamp));
  std::fprintf(stderr, "wrote %s and %s (%s)\n", (options.out_dir / "logo.bin").c_str(), (options.out_dir / "logo.pal").c_str(),
              palette.c_str());
}

// The report on standard error; the picture's warnings even under --quiet.
void print_report(const ConvertOptions& options, const ConvertReport& report, const Reports& reports) {
  if (!reports.quiet()) print_steps(options, report);
  for (const std::string& warning : report.warnings) {
    std::fprintf(stderr, "relief-tool: warning: %s\n", warning.c_str());
  }
}

// What the command line gives, before the names become choices.
struct ConvertArguments {
  ConvertOptions options;
  // These three defaults skip the option checks, so each must be a word that the callback below
  // knows. capture_default_str also shows them in the help.
  std::string mode = "ramp";
  std::string fit = "contain";
  std::string relief = "auto";
  Reports reports;
};

}  // namespace

void add_convert_command(CLI::App& app) {
  // The options keep references into this object and the callback runs only after this function
  // has returned. The callback's copy of the shared pointer is what keeps the object alive until
  // then.
  auto arguments = std::make_shared<ConvertArguments>();
  ConvertOptions* options = &arguments->options;
  CLI::App* convert = app.add_subcommand("convert", "Make logo.bin and logo.pal from a PNG, JPEG, GIF or WebP picture");
  convert
      ->add_option("IMAGE", options->image,
                   "The picture: PNG (any kind), JPEG, GIF or WebP (an animation's first frame); - reads standard input")
      ->type_name("")
      ->required()
      ->check(completes_files({"png", "jpg", "jpeg", "gif", "webp"}));
  convert->add_option("--out-dir", options->out_dir, "Folder to write logo.bin and logo.pal to (made, with its parents, where it is missing)")
      ->type_name("DIR")
      ->check(completes_folders())
      ->capture_default_str();
  // transform, unlike check, rewrites the value: "color" is stored as "colour", so the callback
  // has one spelling to compare with.
  convert
      ->add_option("--mode", arguments->mode,
                   "ramp: pixels are the picture's brightness, the palette a gradient; colour: the picture's own "
                   "colours (libimagequant, no dithering), ordered by brightness, each in an entry of its own; the "
                   "sweep's light then climbs through the picture's colours in that order (a red disc on green "
                   "grass: greens, then reds) up to white")
      ->type_name("MODE")
      ->transform(one_of({"ramp", "colour"}, {{"color", "colour"}}))
      ->capture_default_str();
  // The check parses the colours only to refuse a bad text while the command line is read, and
  // drops the result. The option keeps the text itself, and stays empty when not given, so that
  // the default can be told from a choice.
  convert
      ->add_option("--ramp", options->ramp,
                   "Ramp colours from entry 0 to 255, e.g. black,#203060,#c08040,white; COLOUR@N puts one at "
                   "entry N (default " +
                       std::string(kDefaultRamp) + ")")
      ->type_name("COLOURS")
      ->check(parsed_by([](const std::string& text) { parse_ramp(text); }));
  convert
      ->add_option("--fit", arguments->fit,
                   "Onto the 4:3 screen: contain (letterbox, black), cover (crop) or stretch (a 320 x 200 picture "
                   "stays pixel for pixel)")
      ->type_name("FIT")
      ->check(one_of({"contain", "cover", "stretch"}))
      ->capture_default_str();
  convert
      ->add_option("--relief", arguments->relief,
                   "How the picture becomes heights for the sweep's light. bevel: each edge between flat areas "
                   "becomes a slope a few pixels wide, for lettering, icons and logos; soft: a slight blur, so that a "
                   "photo's fine detail does not light up as grain; none: the values as they are, for pictures "
                   "that are height maps already; auto: bevel when the picture is mostly flat areas with hard "
                   "edges, soft otherwise. The choice is printed")
      ->type_name("RELIEF")
      ->check(one_of({"auto", "bevel", "soft", "none"}))
      ->capture_default_str();
  convert
      ->add_option(
          "--relief-width", options->relief_width,
          "In screen pixels, " + number_text(kSmallestReliefWidth) + " to " + number_text(kLargestReliefWidth) +
              ": for bevel how wide each slope is, centred on its edge (default " + number_text(kDefaultBevelWidth) +
              "), for soft the blur's standard deviation (default " + number_text(kDefaultSoftWidth) + ")")
      ->type_name("PIXELS");
  convert
      ->add_option("--background", options->background,
                   "What shows through a picture's transparent parts, and the letterbox: a colour as in --ramp "
                   "(default: white behind dark shapes, black behind light ones)")
      ->type_name("COLOUR")
      ->check(parsed_by([](const std::string& text) { parse_colour_text(text); }));
  add_force_option(*convert, options->overwrite, "Replace existing logo.bin and logo.pal");
  add_quiet_option(*convert, arguments->reports);
  convert->callback([arguments] {
    ConvertOptions& chosen = arguments->options;
    chosen.mode = arguments->mode == "colour" ? PaletteMode::Colour : PaletteMode::Ramp;
    // at() throws for a word that is not a key, so the keys must match the words that --fit
    // accepts. A new fit needs an entry in both places; the same goes for the reliefs below.
    const std::map<std::string, Fit> fits = {
        {"contain", Fit::Contain}, {"cover", Fit::Cover}, {"stretch", Fit::Stretch}};
    chosen.fit = fits.at(arguments->fit);
    const std::map<std::string, Relief> reliefs = {
        {"auto", Relief::Auto}, {"bevel", Relief::Bevel}, {"soft", Relief::Soft}, {"none", Relief::None}};
    chosen.relief = reliefs.at(arguments->relief);
    // convert_logo runs first, as an argument, so the report is printed only after it has
    // returned. If it throws, no report line appears.
    print_report(chosen, convert_logo(chosen), arguments->reports);
  });
}

}  // namespace relief::tool
