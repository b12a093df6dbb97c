// Fitting, choosing the palette, shaping, judging: the conversion after reading.
#include "tools/logo/logo_core.h"

#include <cstdio>
#include <utility>

#include "tools/base/tool_error.h"
#include "tools/logo/brightness.h"
#include "tools/logo/flatness.h"
#include "tools/logo/ramp_palette.h"
#include "tools/logo/transparency.h"

namespace relief::tool {

namespace {

// Turns a decoded picture into a logo and an account of how it was made. The picture is composited
// if it has alpha, fitted to the screen and given pixels and levels by one of the two palette
// modes; the relief then reworks the pixels as heights. Flatness is judged after that, because
// shaping changes the values the sweep will use. The last functions put the placement and the
// relief into words.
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

// Speaks up for Contain alone. A picture placed on 320 x 50 pixels covers 16,000 of 64,000, a
// share of 0.25, and is reported as 25%; the percentage is cut to a whole number, not rounded.
std::optional<std::string> small_on_screen(const Placement& place, Fit fit) {
  const double share = static_cast<double>(place.columns * place.rows) / (kScreenWidth * kScreenHeight);
  if (fit != Fit::Contain || share >= kLeastFilledShare) return std::nullopt;
  return "the picture fills only " + std::to_string(static_cast<int>(share * 100)) + "% of the screen (" +
         std::to_string(place.columns) + " x " + std::to_string(place.rows) +
         " pixels): --fit cover fills it with the picture's middle, --fit stretch with all of it drawn out";
}

// One height for each pixel, in the same order, so that choose_relief sees the picture's
// brightness whichever mode numbered the palette.
std::vector<std::uint8_t> brightness_of(const Picture& screen) {
  std::vector<std::uint8_t> heights(screen.pixels.size());
  for (std::size_t i = 0; i < heights.size(); ++i) heights[i] = brightness(screen.pixels[i]);
  return heights;
}

// "%g" drops trailing zeros, so 6 reads "6" and 1.5 reads "1.5", where std::to_string would give
// "6.000000".
std::string number_text(double number) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", number);
  return text;
}

}  // namespace

// The parsed ramp and colour are thrown away: parsing them here only lets bad text throw before
// any work is done. An absent ramp is checked as the default one.
void check_choices(const LogoChoices& choices) {
  if (choices.mode == PaletteMode::Colour && choices.ramp) throw UsageError("--ramp goes with --mode ramp only");
  parse_ramp(choices.ramp.value_or(std::string(kDefaultRamp)));
  check_relief_options(choices.relief, choices.relief_width);
  if (choices.background) parse_colour_text(*choices.background);
}

// Runs check_choices itself, so a caller need not; convert_logo also calls it earlier, to fail
// before the file is read.
MadeLogo make_logo(Picture picture, const LogoChoices& choices, ColourPalette colour) {
  check_choices(choices);
  if (choices.mode == PaletteMode::Colour && colour == nullptr) throw ToolError("colour mode is relief-tool's");
  const std::vector<RampStop> stops = parse_ramp(choices.ramp.value_or(std::string(kDefaultRamp)));
  std::optional<RgbPixel> asked_background;
  if (choices.background) asked_background = parse_colour_text(*choices.background);

  MadeLogo made;
  // Used as it stands for a picture without alpha. One with alpha replaces it by the colour it is
  // composited over, so that the surround and what shows through match.
  RgbPixel surround = asked_background.value_or(0);
  if (picture.has_alpha()) {
    const Background behind = background_for(picture, asked_background);
    surround = behind.colour;
    made.transparency = behind.reason;
    made.background_chosen = !asked_background;
    picture = composited(std::move(picture), surround);
  }
  const Picture& shown = picture;
  const Picture screen = fit_to_screen(shown, choices.fit, surround);
  made.logo = choices.mode == PaletteMode::Ramp ? ramp_logo(screen, stops) : colour(screen);
  // Takes the same size and fit as fit_to_screen above. The relief choice and the warning about a
  // small picture both rest on it.
  made.placement = place_on_screen(shown.width, shown.height, choices.fit);
  // Both modes judge the picture by its brightness, so they shape it alike.
  made.relief = choose_relief(choices.relief, choices.relief_width, brightness_of(screen), made.placement);
  // Changes the pixels in place and leaves the levels alone, so a reshaped pixel also takes the
  // colour of its new entry.
  shape_heights(made.logo.pixels, made.relief);

  if (choices.mode == PaletteMode::Ramp) made.warnings = ramp_warnings(stops);
  // The faint test runs only when the flat one finds nothing, so a logo gets at most one of these
  // two warnings.
  if (const std::optional<std::string> flat = flatness(made.logo.pixels)) {
    made.warnings.push_back("the logo is flat: " + *flat);
  } else if (const std::optional<std::string> faint = faint_relief(made.logo.pixels)) {
    made.warnings.push_back("the sweep will show little of this logo: " + *faint);
  }
  if (const std::optional<std::string> small = small_on_screen(made.placement, choices.fit)) {
    made.warnings.push_back(*small);
  }
  return made;
}

// The empty name is for a value outside the enumeration.
std::string_view fit_name(Fit fit) {
  switch (fit) {
    case Fit::Contain: return "contain";
    case Fit::Cover: return "cover";
    case Fit::Stretch: return "stretch";
  }
  return "";
}

// Both ends are inclusive, hence the - 1: 240 columns from column 40 end at 279.
std::vector<std::string> placement_lines(const Placement& place, Fit fit) {
  std::vector<std::string> lines{"placed (" + std::string(fit_name(fit)) + ") on columns " +
                                 std::to_string(place.left) + " to " + std::to_string(place.left + place.columns - 1) +
                                 ", rows " + std::to_string(place.top) + " to " +
                                 std::to_string(place.top + place.rows - 1) + " of the 320 x 200 screen"};
  if (place.in_blocks()) {
    lines.push_back("enlarged without smoothing: each picture pixel is a block of " +
                    std::to_string(place.block_columns) + " x " + std::to_string(place.block_rows));
  }
  return lines;
}

// The width is worded only for Bevel and Soft, and a width of exactly 1 takes the singular; the
// reason is given in each case.
std::string relief_description(const ReliefChoice& relief) {
  const std::string width = number_text(relief.width) + (relief.width == 1 ? " pixel" : " pixels");
  switch (relief.relief) {
    case Relief::Bevel: return "bevel, slopes " + width + " wide (" + relief.reason + ")";
    case Relief::Soft: return "soft, a blur of " + width + " standard deviation (" + relief.reason + ")";
    case Relief::Auto:
    case Relief::None: break;
  }
  return "none (" + relief.reason + ")";
}

}  // namespace relief::tool
