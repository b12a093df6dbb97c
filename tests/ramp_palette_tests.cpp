// Ramp palettes: the colour lists, their gradients, and whether they climb
// in brightness the way the sweep needs.
#include <gtest/gtest.h>

#include "tools/base/tool_errors.h"
#include "tools/logo/brightness.h"
#include "tools/logo/logo_files.h"
#include "tools/logo/palette_climb.h"
#include "tools/logo/ramp_palette.h"
#include "tools/samples/sample_logo.h"

namespace relief {
namespace {

using tool::parse_ramp;
using tool::ramp_colours;

// The array is flat with three bytes an entry, so entry 100 starts at byte 300. The index is not
// checked: i has to stay within 0 to 255.
std::array<std::uint8_t, 3> entry(const std::array<std::uint8_t, kPaletteBytes>& colours, int i) {
  const auto at = static_cast<std::size_t>(3 * i);
  return {colours[at], colours[at + 1], colours[at + 2]};
}

TEST(RampPalette, ReadsNamesHexAndEntries) {
  // One list covers the accepted forms: spaces round a colour, names in either case, six hex
  // digits, and three hex digits that are each doubled, so #F80 reads as FF 88 00, which is 255,
  // 136, 0.
  const auto stops = parse_ramp(" black , #F80 ,#102030@200, White");
  ASSERT_EQ(stops.size(), 4u);
  EXPECT_EQ((std::array{stops[1].red, stops[1].green, stops[1].blue}), (std::array<std::uint8_t, 3>{255, 136, 0}));
  EXPECT_EQ((std::array{stops[2].red, stops[2].green, stops[2].blue}), (std::array<std::uint8_t, 3>{16, 32, 48}));
  EXPECT_EQ(stops[3].red, 255);
  EXPECT_DOUBLE_EQ(stops[0].entry, 0);
  EXPECT_DOUBLE_EQ(stops[1].entry, 100) << "halfway between entry 0 and the 200 given for the next";
  EXPECT_DOUBLE_EQ(stops[2].entry, 200);
  EXPECT_DOUBLE_EQ(stops[3].entry, 255);
  // The text keeps its @ suffix, so a refusal can quote a stop as it was written, as 'grey@256' is
  // below.
  EXPECT_EQ(stops[2].text, "#102030@200");
}

TEST(RampPalette, RefusesWhatIsNoRamp) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Entries have to rise strictly. The last case fails because a first stop without an entry
  // stands at 0, and grey@0 only equals it.
  const Case cases[] = {
      {"black", "a ramp needs at least two colours"},
      {"black,#12345", "ramp colour '#12345' is not a colour"},
      {"black,#zz0000", "ramp colour '#zz0000' is not a colour"},
      {"black,,white", "ramp colour '' is not a colour"},
      {"black,purpleish", "ramp colour 'purpleish' is not a colour"},
      {"black,grey@256,white", "ramp colour 'grey@256' needs an entry 0 to 255"},
      {"black,grey@x", "needs an entry 0 to 255"},
      {"black,grey@200,red@100,white", "ramp colour 'red@100' must sit at a later entry than 'grey@200'"},
      {"black,grey@0,white", "ramp colour 'grey@0' must sit at a later entry than 'black'"},
  };
  for (const Case& c : cases) {
    // Reaching the line after the call means that nothing was thrown; that is recorded without
    // ending the loop, so the remaining cases still run.
    try {
      parse_ramp(c.text);
      ADD_FAILURE() << c.text << " was taken";
    } catch (const tool::ToolError& error) {
      // The expected text need only occur somewhere in the message, which lets a case give just
      // the part that matters to it.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << c.text << ": " << error.what();
    }
  }
}

TEST(RampPalette, InterpolatesBetweenStopsAndHoldsTheirColours) {
  const auto colours = ramp_colours(parse_ramp("#000000,#ff8000@100,#ffffff@200"));
  EXPECT_EQ(entry(colours, 0), (std::array<std::uint8_t, 3>{0, 0, 0}));
  // Halfway from entry 0 to 100, red is 127.5 and rounds up to 128, while green is exactly 64.
  EXPECT_EQ(entry(colours, 50), (std::array<std::uint8_t, 3>{128, 64, 0}));
  EXPECT_EQ(entry(colours, 100), (std::array<std::uint8_t, 3>{255, 128, 0}));
  // Halfway from entry 100 to 200, green is 128 + 63.5 = 191.5, rounded to 192, and blue is 127.5,
  // rounded to 128.
  EXPECT_EQ(entry(colours, 150), (std::array<std::uint8_t, 3>{255, 192, 128}));
  EXPECT_EQ(entry(colours, 200), (std::array<std::uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(entry(colours, 255), (std::array<std::uint8_t, 3>{255, 255, 255})) << "past the last stop";
}

TEST(RampPalette, TheDefaultRampRisesAtEveryEntryAndSpansTheRange) {
  // Brightness is compared on the DAC levels, which end at 63, so the rounding to that coarser
  // scale is tested too. Neighbours may tie but not fall.
  const auto levels = tool::dac_levels_from_colours(ramp_colours(parse_ramp(tool::kDefaultRamp)));
  for (int i = 1; i < 256; ++i) {
    const auto at = static_cast<std::size_t>(3 * i);
    EXPECT_GE(tool::weighted_brightness(levels[at], levels[at + 1], levels[at + 2]),
              tool::weighted_brightness(levels[at - 3], levels[at - 2], levels[at - 1]))
        << "entry " << i;
  }
  EXPECT_EQ(entry(levels, 0), (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_EQ(entry(levels, 255), (std::array<std::uint8_t, 3>{63, 63, 63}));
}

TEST(RampPalette, RampsThatGetBrighterClimbAndOthersDoNot) {
  struct Case {
    std::string ramp;
    bool climbs;
  };
  // A brighter end is not enough: black,yellow,blue,white starts dark and ends light, yet falls
  // from yellow to blue.
  const Case cases[] = {
      {std::string(tool::kDefaultRamp), true},
      {"black,#203060,#c08040,white", true},  // blue falls between the middle stops: only rounding dips
      {std::string(tool::kSampleLogoRamp), true},
      {"black,white", true},
      {"#400000,#ff0000,#ffff00", true},
      {"white,black", false},
      {"black,yellow,blue,white", false},
  };
  for (const Case& c : cases) {
    const auto stops = parse_ramp(c.ramp);
    const tool::PaletteClimb climb = tool::measure_climb(tool::dac_levels_from_colours(ramp_colours(stops)));
    EXPECT_EQ(climb.climbs, c.climbs) << c.ramp << ": falls " << climb.deepest_fall_levels;
    // This looks at the stops alone, before any gradient is made, and has to agree with the climb
    // measured on all the levels: a darker stop is found exactly when the ramp does not climb.
    EXPECT_EQ(tool::first_darker_stop(stops).has_value(), !c.climbs) << c.ramp;
  }
}

}  // namespace
}  // namespace relief
