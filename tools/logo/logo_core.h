// A logo from a decoded picture: every step of the conversion after reading
// the file (what shows through, the fit, the palette, the relief, the
// warnings). relief-tool convert and the page's maker both run this code,
// so that a picture makes the same pair in either.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/image/picture.h"
#include "tools/logo/logo_making.h"
#include "tools/logo/relief_shaping.h"
#include "tools/logo/screen_fit.h"

namespace relief::tool {

enum class PaletteMode { Ramp, Colour };

// convert's choices, as its options name them.
struct LogoChoices {
  PaletteMode mode = PaletteMode::Ramp;
  std::optional<std::string> ramp;  // ramp mode only; kDefaultRamp when absent
  Fit fit = Fit::Contain;
  Relief relief = Relief::Auto;
  std::optional<double> relief_width;     // pixels; the relief's default when absent
  std::optional<std::string> background;  // a colour, as a ramp names it; chosen from the picture when absent
};

// Throws UsageError or ToolError for choices that no picture makes sense of.
void check_choices(const LogoChoices& choices);

// The colour mode's palette, where a build has it (relief-tool's does, the page's does not).
using ColourPalette = Logo (*)(const Picture& screen);

struct MadeLogo {
  Logo logo;
  std::optional<std::string> transparency;  // what shows through, when the picture has any
  bool background_chosen = false;           // chosen for the user, not given
  Placement placement;
  ReliefChoice relief;
  std::vector<std::string> warnings;
};

// Throws what check_choices throws, and ToolError for colour mode without
// `colour`. The picture is taken whole: a transparent one is composited in
// its own memory.
MadeLogo make_logo(Picture picture, const LogoChoices& choices, ColourPalette colour = nullptr);

std::string_view fit_name(Fit fit);

// What convert says of the placement: "placed (contain) on columns 40 to 279, ...",
// and of a small picture's blocks on a line of its own.
std::vector<std::string> placement_lines(const Placement& place, Fit fit);

// What convert says of the relief: "bevel, slopes 6 pixels wide (why)".
std::string relief_description(const ReliefChoice& relief);

}  // namespace relief::tool
