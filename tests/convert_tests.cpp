// relief-tool convert: converted logos as the intro shows them, the palette
// modes, the pair of files written together, and bad input refused cleanly.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "intro/timeline.h"
#include "platform/vga/dac_colour.h"
#include "tests/support/child_process.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_pc.h"
#include "tools/base/tool_errors.h"
#include "tools/logo/brightness.h"
#include "tools/logo/convert_logo.h"
#include "tools/logo/palette_climb.h"
#include "tools/logo/ramp_palette.h"
#include "tools/output/atomic_file.h"
#include "tools/samples/sample_gallery.h"

namespace relief {
namespace {

using tool::pack_rgb;
using tool::Picture;
using tool::RgbPixel;

// Fade step 150: every target reached, still held.
constexpr std::size_t kHoldFrame = fadeStepRetrace(150);

// The intro run on a converted logo, and what it showed in the fade's hold.
struct ShownLogo {
  // Runs the whole chain in the constructor, in this order: write the source as a PNG, convert it
  // into the machine's own folder, read back both files, then play the intro. The options come by
  // value, so setting the image and folder here leaves the caller's copy as it was, and a test can
  // use one set of options for several logos.
  explicit ShownLogo(const Picture& source, tool::ConvertOptions options) {
    test::write_rgb_png(machine.folder / "source.png", source);
    options.image = machine.folder / "source.png";
    options.out_dir = machine.folder.path();
    tool::convert_logo(options);
    pixels = machine.folder.read("logo.bin");
    // Drops the seven header bytes that stand before the 64,000 pixels, so that y * 320 + x
    // indexes a pixel directly.
    pixels.erase(pixels.begin(), pixels.begin() + 7);
    levels = machine.folder.read("logo.pal");
    exit_code = machine.run_intro();
  }

  // The colour the hold shows at (x, y), as 8-bit red, green, blue.
  std::array<int, 3> colour_at(int x, int y) const {
    // at() throws if the intro ended before the hold, so a run that stops early fails the test
    // instead of reading past the recorded frames.
    const test::RecordedFrame& hold = machine.recorder.frames.at(kHoldFrame);
    // The recorded screen holds palette entries, not colours. The colour comes from the DAC levels
    // recorded with the same frame.
    const std::uint8_t index = hold.screen[static_cast<std::size_t>(y * 320 + x)];
    // Each entry takes three levels, red first, so entry 10 lies at levels 30, 31 and 32.
    return {dac_level_to_8bit(hold.dac[3u * index]), dac_level_to_8bit(hold.dac[3u * index + 1]),
            dac_level_to_8bit(hold.dac[3u * index + 2])};
  }

  test::TestPc machine;
  // The body of logo.bin, one palette entry a pixel, row by row from the top left.
  std::vector<std::uint8_t> pixels;
  // The bytes of logo.pal: 6-bit levels, three for each of the 256 entries.
  std::vector<std::uint8_t> levels;
  // Stays -1 unless the intro returns, so a run that never finished can't pass for a success.
  int exit_code = -1;
};

// A 6-bit level is within 255 / 126 of the 8-bit value it stands for.
constexpr int kSixBitError = 2;

// A failed ASSERT leaves this helper only, not the test that called it. The caller's loop goes on,
// so one wrong colour can be reported for many pixels.
void expect_shown_near(const ShownLogo& shown, int x, int y, std::array<int, 3> want, int tolerance) {
  const std::array<int, 3> got = shown.colour_at(x, y);
  for (std::size_t k = 0; k < got.size(); ++k) {
    ASSERT_NEAR(got[k], want[k], tolerance) << "channel " << k << " at " << x << ", " << y;
  }
}

std::array<int, 3> rgb(RgbPixel pixel) { return {tool::red_of(pixel), tool::green_of(pixel), tool::blue_of(pixel)}; }

// Steps by 4 a column and 9 a row and wraps at 256. Four rows of 64 columns already hold all 256
// greys, so the picture exercises each palette entry; pixel (63, 1) gives 252 + 9 = 261, which
// wraps to 5. The wraps also fill it with abrupt jumps, which the relief chooser later counts as
// fine detail.
Picture grey_pattern() {
  return test::make_picture(320, 200, [](int x, int y) {
    const auto v = static_cast<std::uint8_t>((x * 4 + y * 9) % 256);
    return pack_rgb(v, v, v);
  });
}

// Stretching a 320 x 200 picture keeps source and screen pixels one to one, and without relief the
// values aren't reshaped. That lets the loop demand exact pixel values rather than near ones.
TEST(Convert, RampLogoPlaysAndTheHoldShowsTheRampColourOfEachBrightness) {
  const Picture source = grey_pattern();
  tool::ConvertOptions options;
  options.fit = tool::Fit::Stretch;
  options.relief = tool::Relief::None;
  const ShownLogo shown(source, options);
  ASSERT_EQ(shown.exit_code, 0);
  ASSERT_EQ(shown.machine.recorder.frames.size(), 412u) << "93 sweep frames and 319 fade steps";
  const DacLevels& held = shown.machine.recorder.frames.at(kHoldFrame).dac;
  EXPECT_EQ(std::vector<std::uint8_t>(held.begin(), held.end()), shown.levels) << "the hold shows logo.pal";

  // The ramp's colours are 8-bit, three for each brightness, so they are compared with the shown
  // colours at the tolerance for 6-bit rounding.
  const auto ramp = tool::ramp_colours(tool::parse_ramp(tool::kDefaultRamp));
  // Row 0 and column 0 are left out, as in the other loops over the whole hold.
  for (int y = 1; y < 200; ++y) {
    for (int x = 1; x < 320; ++x) {
      // Red alone will do, since the source has equal red, green and blue.
      const std::uint8_t grey = tool::red_of(source.at(x, y));
      ASSERT_EQ(shown.pixels[static_cast<std::size_t>(y * 320 + x)], grey) << "pixel values are the brightness";
      expect_shown_near(shown, x, y, {ramp[3u * grey], ramp[3u * grey + 1], ramp[3u * grey + 2]}, kSixBitError);
    }
  }
}

TEST(Convert, RampModeTakesTheBrightnessOfColours) {
  const RgbPixel colours[] = {pack_rgb(255, 0, 0), pack_rgb(0, 255, 0), pack_rgb(0, 0, 255), pack_rgb(90, 140, 20)};
  // Four vertical bands of 80 columns; x / 80 runs from 0 to 3 over the 320 columns.
  const Picture source = test::make_picture(320, 200, [&](int x, int) { return colours[x / 80]; });
  tool::ConvertOptions options;
  options.fit = tool::Fit::Stretch;
  options.relief = tool::Relief::None;
  // A straight ramp from black to white gives entry n the grey n, so the shown grey can be
  // compared with the brightness itself.
  options.ramp = "black,white";
  const ShownLogo shown(source, options);
  for (int block = 0; block < 4; ++block) {
    const std::uint8_t expected = tool::brightness(colours[block]);
    // Samples the middle of each band, columns 40, 120, 200 and 280, well away from the borders
    // between colours.
    EXPECT_EQ(shown.pixels[static_cast<std::size_t>(100 * 320 + block * 80 + 40)], expected) << "block " << block;
    const int grey = expected;
    expect_shown_near(shown, block * 80 + 40, 100, {grey, grey, grey}, kSixBitError);
  }
  // Pins the weighting to a fixed number, since the loop above takes its expectation from the same
  // function and would follow a change in it. 0.299 x 255 is 76.2, which gives 76.
  EXPECT_EQ(tool::brightness(pack_rgb(255, 0, 0)), 76) << "Rec. 601: 0.299 of red";
}

TEST(Convert, ColourLogoShowsThePicturesOwnColoursInBrightnessOrder) {
  // Six flat blocks: the quantizer keeps each colour, and the entries follow their brightness.
  const RgbPixel colours[] = {pack_rgb(250, 240, 10), pack_rgb(10, 20, 160), pack_rgb(200, 30, 30),
                              pack_rgb(0, 0, 0),      pack_rgb(40, 200, 90), pack_rgb(255, 255, 255)};
  // Two rows of three blocks. Columns 0 to 106, 107 to 213 and 214 to 319 give x / 107 as 0, 1 and
  // 2, so the index stays within 0 to 5.
  const Picture source = test::make_picture(320, 200, [&](int x, int y) { return colours[(y / 100) * 3 + x / 107]; });
  tool::ConvertOptions options;
  options.fit = tool::Fit::Stretch;
  options.relief = tool::Relief::None;
  options.mode = tool::PaletteMode::Colour;
  const ShownLogo shown(source, options);
  ASSERT_EQ(shown.exit_code, 0);
  ASSERT_EQ(shown.machine.recorder.frames.size(), 412u);

  // Collects the entries used for each source colour, so that the checks below can show that no
  // flat block was split over several entries.
  std::map<RgbPixel, std::set<std::uint8_t>> indices_of;
  for (int y = 1; y < 200; ++y) {
    for (int x = 1; x < 320; ++x) {
      expect_shown_near(shown, x, y, rgb(source.at(x, y)), kSixBitError);
      indices_of[source.at(x, y)].insert(shown.pixels[static_cast<std::size_t>(y * 320 + x)]);
    }
  }
  std::vector<std::pair<int, std::uint8_t>> by_brightness;
  for (const auto& [colour, indices] : indices_of) {
    ASSERT_EQ(indices.size(), 1u) << "one colour, one entry: " << std::hex << colour;
    by_brightness.emplace_back(tool::brightness(colour), *indices.begin());
  }
  // Sorts by brightness first: black, blue, red, green, yellow, white. The six differ in
  // brightness, so neighbours in this list must have strictly rising entries.
  std::sort(by_brightness.begin(), by_brightness.end());
  for (std::size_t i = 1; i < by_brightness.size(); ++i) {
    EXPECT_LT(by_brightness[i - 1].second, by_brightness[i].second) << "brighter colours get higher entries";
  }
  // With only six colours in use, the entries must still reach both ends of the range. Packed into
  // 0 to 5 they would keep their order but give almost no difference in height.
  EXPECT_EQ(by_brightness.front().second, 0) << "spread over the whole range of heights";
  EXPECT_EQ(by_brightness.back().second, 255);
  // measure_climb takes a fixed array of levels, so the bytes read from logo.pal are copied into
  // one first.
  DacLevels levels{};
  std::copy(shown.levels.begin(), shown.levels.end(), levels.begin());
  EXPECT_TRUE(tool::measure_climb(levels).climbs);
}

// The patches take a small part of the picture while the background brings a crowd of other
// colours. Choosing entries by pixel count or by brightness alone could blend a patch into its
// neighbours, which this test would show as a wrong colour.
TEST(Convert, ColourModeKeepsFlatPatchesAmongManyColoursOfTheirBrightness) {
  // Three patches over a busy background of every hue, whose colours crowd
  // about the patches' brightness: none may be shown as a mean of its neighbours.
  const RgbPixel patches[] = {pack_rgb(200, 40, 90), pack_rgb(30, 180, 60), pack_rgb(20, 60, 220)};
  const Picture source = test::make_picture(640, 480, [&](int x, int y) {
    // The patches lie in three strips of 213 columns. At column 639, x / 213 would be 3, past the
    // last patch, but the remainder there is 0 and fails the test for more than 40, so the index
    // stays within 0 to 2.
    if (y > 180 && y < 300 && x % 213 > 40 && x % 213 < 170) return patches[x / 213];
    // The hue runs once round the colour circle, from 0 to just under 6, across the width. The
    // value on the next line is a diagonal sawtooth that repeats every 97 pixels and runs from 0.3
    // to just under 1.
    const double hue = 6.0 * x / 640;
    const double value = 0.3 + 0.7 * ((x + y) % 97) / 97.0;
    // Turns hue, value and saturation into one channel. `near` is 1 where the hue is close to this
    // channel's own and 0 where it is far; saturation grows from 0.4 at the top to almost 1 at the
    // bottom. At hue 0 and y = 240 saturation is 0.7, so red gets the full value and green and
    // blue 30% of it.
    const auto channel = [&](double offset) {
      const double near = std::clamp(std::abs(std::fmod(hue + offset, 6.0) - 3) - 1, 0.0, 1.0);
      return static_cast<std::uint8_t>(255 * value * (1 - (0.4 + 0.6 * y / 480.0) * (1 - near)));
    };
    // The offsets turn the circle so that each channel peaks at its own hue: red at 0, green at 2,
    // blue at 4.
    return pack_rgb(channel(0), channel(4), channel(2));
  });
  tool::ConvertOptions options;
  options.mode = tool::PaletteMode::Colour;
  options.relief = tool::Relief::None;
  const ShownLogo shown(source, options);
  ASSERT_EQ(shown.exit_code, 0);
  // 640 x 480 fills the screen: x / 2, y * 200 / 480.
  for (int patch = 0; patch < 3; ++patch) {
    // Columns 53, 159 and 266, which are picture columns 106, 318 and 532, each near the middle of
    // a patch; row 100 is picture row 240. The tolerance of 12 is wider than 6-bit rounding needs,
    // since the 256 entries must serve the background too.
    expect_shown_near(shown, patch * 213 / 2 + 53, 100, rgb(patches[patch]), 12);
  }
  // Compares each pixel with its left neighbour on every seventh row. Only a rise of more than 40
  // in brightness must give a higher entry: a screen pixel covers two columns and more than two
  // rows of the picture, so the single picture pixel looked up here is only roughly what the
  // screen pixel stands for.
  for (int y = 0; y < 200; y += 7) {
    for (int x = 1; x < 320; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * 320 + x);
      if (tool::brightness(source.at(2 * x, y * 480 / 200)) >
          tool::brightness(source.at(2 * x - 2, y * 480 / 200)) + 40) {
        ASSERT_GT(shown.pixels[at], shown.pixels[at - 1]) << "heights follow brightness at " << x << ", " << y;
      }
    }
  }
}

TEST(Convert, ColourModeNumbersAGradientInItsOrder) {
  // Brightness rises from left to right through 320 colours, more than a palette holds.
  const Picture source = test::make_picture(320, 200, [](int x, int) {
    // Blue falls from 120 to 20 while red and green rise, so the order can't be had from each
    // channel alone. Brightness still climbs, from about 14 to about 196, because red and green
    // weigh much more than blue.
    return pack_rgb(static_cast<std::uint8_t>(x * 255 / 319), static_cast<std::uint8_t>(x * 200 / 319),
                    static_cast<std::uint8_t>(120 - x * 100 / 319));
  });
  tool::ConvertOptions options;
  options.fit = tool::Fit::Stretch;
  options.relief = tool::Relief::None;
  options.mode = tool::PaletteMode::Colour;
  const ShownLogo shown(source, options);
  for (int y = 0; y < 200; y += 37) {
    for (int x = 1; x < 320; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * 320 + x);
      // Equal neighbours are allowed: 320 columns share at most 256 entries, so some must fall on
      // the same one. A step down is not.
      ASSERT_GE(shown.pixels[at], shown.pixels[at - 1]) << "heights follow brightness at " << x << ", " << y;
    }
  }
  // A column may share its entry with others of nearly the same colour, so the tolerance is 6
  // rather than the 2 that rounding alone needs.
  for (int x = 1; x < 320; x += 13) expect_shown_near(shown, x, 100, rgb(source.at(x, 100)), 6);
}

// Of the letter pixels that the light reaches in sweep frames 20 to 60, the
// share whose colour differs by two DAC levels or more from the same frame
// over a flat picture.
double share_lit_as_relief(const ShownLogo& letters, const ShownLogo& flat, const std::vector<std::uint8_t>& unshaped) {
  std::size_t lit = 0, differing = 0;
  for (std::size_t frame = 20; frame <= 60; ++frame) {
    // Sweep frames are counted from 1 and the recording from 0, so frame 20 is at index 19.
    const test::RecordedFrame& a = letters.machine.recorder.frames.at(frame - 1);
    const test::RecordedFrame& b = flat.machine.recorder.frames.at(frame - 1);
    // Starts at row 1, column 1 (320 + 1) and runs to the end of the 320 x 200 screen.
    for (std::size_t i = 321; i < 64000; ++i) {
      // Two conditions pick the pixels that count. The unshaped logo must be bright there, so it
      // belongs to a letter, and the flat logo must show something other than entry 0 in this
      // frame, so the light has reached it.
      if (unshaped[i] < 128 || b.screen[i] == 0) continue;
      ++lit;
      for (std::size_t k = 0; k < 3; ++k) {
        // Compares colours through each run's own palette, since the same entry may mean different
        // colours in the two. One channel off by two levels is enough, and the break counts the
        // pixel once however many channels differ.
        if (std::abs(a.dac[3u * a.screen[i] + k] - b.dac[3u * b.screen[i] + k]) >= 2) {
          ++differing;
          break;
        }
      }
    }
  }
  // If no pixel were lit, this would be 0 / 0, which is not a number and fails both an upper and a
  // lower bound, so an empty measurement can't pass.
  return static_cast<double>(differing) / static_cast<double>(lit);
}

TEST(Convert, TheDefaultMakesMostOfWhiteLetteringCatchTheLight) {
  const tool::GreyPicture text = tool::draw_pixel_font_text("HELLO", 16, 640, 480);
  const Picture source = test::make_picture(640, 480, [&](int x, int y) {
    const std::uint8_t g = text.grey[static_cast<std::size_t>(y * 640 + x)];
    return pack_rgb(g, g, g);
  });
  // Three runs are needed: the letters without relief, the letters with the default options, and a
  // plain grey picture that shows what the light does with no shape under it.
  tool::ConvertOptions unshaped;
  unshaped.relief = tool::Relief::None;
  const ShownLogo outlines(source, unshaped);
  const ShownLogo bevelled(source, tool::ConvertOptions{});
  tool::ConvertOptions flat_options;
  flat_options.relief = tool::Relief::None;
  // Mid grey filling the whole screen has no black areas of its own, so an entry 0 in this run
  // marks a place the light hasn't reached.
  const ShownLogo flat(test::make_picture(640, 480, [](int, int) { return pack_rgb(128, 128, 128); }), flat_options);

  // Both calls use the unshaped letters as the mask and the same flat run, so they count the same
  // lit pixels and the two shares can be compared directly. A mask from the bevelled logo would
  // lose the pixels that its slopes make darker.
  EXPECT_LT(share_lit_as_relief(outlines, flat, outlines.pixels), 0.3) << "flat letters: their outlines only";
  EXPECT_GT(share_lit_as_relief(bevelled, flat, outlines.pixels), 0.7) << "bevelled letters: most of them";
}

TEST(Convert, ALetterboxedPictureShowsBlackBarsAndItsMiddle) {
  // 400 x 400: 267 columns from column 27, the bars stay at entry 0, which the ramp makes black.
  const Picture square = test::make_picture(400, 400, [](int, int) { return pack_rgb(180, 180, 180); });
  const ShownLogo shown(square, tool::ConvertOptions{});
  EXPECT_EQ(shown.pixels[100 * 320 + 10], 0);
  // The middle is far from the picture's edges, so its value must stay at the source's 180 even
  // though the relief is left to the converter here.
  EXPECT_EQ(shown.pixels[100 * 320 + 160], 180);
  // No tolerance is needed: level 0 converts to exactly 0, so black has no rounding error.
  expect_shown_near(shown, 10, 100, {0, 0, 0}, 0);
  const auto ramp = tool::ramp_colours(tool::parse_ramp(tool::kDefaultRamp));
  expect_shown_near(shown, 160, 100, {ramp[3 * 180], ramp[3 * 180 + 1], ramp[3 * 180 + 2]}, kSixBitError);
}

// relief-tool run as a user runs it, in `folder`.
test::ChildResult run_tool(const test::TempDir& folder, const std::vector<std::string>& arguments) {
  // Runs the tool with the test's folder as its working directory, so the relative paths in the
  // arguments and in the expected messages refer to files there.
  return test::run_tool(arguments, folder.path());
}

// GoogleTest makes a new fixture for each test, so each starts with a folder of its own that holds
// picture.png and an empty `out`, and no test sees files left by another.
class ConvertCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(folder / "out");
    test::write_rgb_png(folder / "picture.png", grey_pattern());
  }
  std::vector<std::string> out_entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "out"))
      names.push_back(entry.path().filename());
    // A directory iterator gives names in no fixed order, so they are sorted to be compared with a
    // written list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // A file that can't be opened reads as an empty string, so a missing file shows up as a failed
  // comparison in the test.
  std::string read_out(const std::string& name) const {
    std::ifstream in(folder / "out" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  test::TempDir folder;
};

TEST_F(ConvertCommand, WritesThePairAndSaysWhatItDid) {
  const test::ChildResult run = run_tool(folder, {"convert", "picture.png", "--out-dir", "out", "--fit", "stretch"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The report goes to standard error, which leaves standard output empty for a conversion.
  EXPECT_EQ(run.out, "");
  // The whole report is compared, so its figures depend on the exact pixels of grey_pattern() and
  // on how relief and visibility are measured. A change to either needs new numbers here.
  EXPECT_EQ(run.err,
            "read picture.png: 320 x 200 PNG\n"
            "placed (stretch) on columns 0 to 319, rows 0 to 199 of the 320 x 200 screen\n"
            "relief: soft, a blur of 1 pixel standard deviation (chosen: 76% of the picture is fine detail, which "
            "the sweep would show as grain)\n"
            "relief visibility: 85% (of the logo's bright pixels that the light reaches in sweep frames 20 to 60, "
            "the share it shades visibly unlike a flat logo)\n"
            "wrote out/logo.bin and out/logo.pal (ramp " +
                std::string(tool::kDefaultRamp) + ")\n");
  EXPECT_EQ(out_entries(), (std::vector<std::string>{"logo.bin", "logo.pal"}));
  const std::string image = read_out("logo.bin");
  // 7 header bytes and 320 x 200 pixels. The check stops the test, so the header is not examined
  // in a file of the wrong size.
  ASSERT_EQ(image.size(), 64007u);
  // The length 7 must be given, because the header contains zero bytes and a plain literal would
  // end at the first. Its words have the low byte first: 00 A0 is A000, and 00 FA is FA00, or
  // 64,000.
  EXPECT_EQ(image.substr(0, 7), std::string("\xFD\x00\xA0\x00\x00\x00\xFA", 7)) << "marker, A000:0000, 64,000 bytes";
  EXPECT_EQ(read_out("logo.pal").size(), 768u);

  const test::ChildResult trace = run_tool(folder, {"trace", "--dir", "out"});
  EXPECT_EQ(trace.exit_code, 0) << trace.err;
  // The trace prints one line a frame, and 412 is the same count that the recorded runs above
  // expect of a complete intro.
  EXPECT_EQ(std::count(trace.out.begin(), trace.out.end(), '\n'), 412) << "the intro plays it through";
}

TEST_F(ConvertCommand, AMissingFolderIsMadeWithItsParents) {
  // Neither `new` nor `new/deeper` exists yet, so both levels must be made before the pair can be
  // written.
  const test::ChildResult run = run_tool(folder, {"convert", "picture.png", "--out-dir", "new/deeper"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(test::TempDir::entries_of(folder / "new" / "deeper"), (std::vector<std::string>{"logo.bin", "logo.pal"}));
}

TEST_F(ConvertCommand, SaysWhichReliefItChoseAndWhy) {
  // A white block of 239 x 159 pixels on black: nearly all flat, with a thin line of hard edges
  // and no detail, which leads the chooser to a bevel.
  const Picture block = test::make_picture(640, 480, [](int x, int y) {
    return x > 200 && x < 440 && y > 160 && y < 320 ? pack_rgb(255, 255, 255) : pack_rgb(0, 0, 0);
  });
  test::write_rgb_png(folder / "block.png", block);
  struct Case {
    std::vector<std::string> options;
    std::string line;
  };
  const Case cases[] = {
      {{}, "relief: bevel, slopes 6 pixels wide (chosen: 99% of the picture is flat areas, 1% hard edges between "
           "them and 0% fine detail, so it is shapes with hard edges)\n"},
      {{"--relief", "soft", "--relief-width", "2.5"},
       "relief: soft, a blur of 2.5 pixels standard deviation (as asked)\n"},
      {{"--relief", "bevel"}, "relief: bevel, slopes 6 pixels wide (as asked)\n"},
      {{"--relief", "none"}, "relief: none (as asked: the picture's values are its heights)\n"},
  };
  for (const Case& c : cases) {
    // The cases share one output folder, so each after the first needs --force to replace the pair
    // written before it.
    std::vector<std::string> arguments = {"convert", "block.png", "--out-dir", "out", "--force"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const test::ChildResult run = run_tool(folder, arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The line break put in front, together with the one that ends each expected text, makes this
    // match a whole line and not a part of a longer one.
    EXPECT_NE(run.err.find("\n" + c.line), std::string::npos) << run.err;
  }
}

// The same six blocks as in the test of brightness order, but with the relief left to the
// converter. Shaping must turn the edges into slopes without changing the colour of the flat
// areas.
TEST(Convert, TheDefaultBevelKeepsFlatColoursAndTheClimbInColourMode) {
  const RgbPixel colours[] = {pack_rgb(250, 240, 10), pack_rgb(10, 20, 160), pack_rgb(200, 30, 30),
                              pack_rgb(0, 0, 0),      pack_rgb(40, 200, 90), pack_rgb(255, 255, 255)};
  const Picture source = test::make_picture(320, 200, [&](int x, int y) { return colours[(y / 100) * 3 + x / 107]; });
  tool::ConvertOptions options;
  options.fit = tool::Fit::Stretch;
  options.mode = tool::PaletteMode::Colour;
  const ShownLogo shown(source, options);
  ASSERT_EQ(shown.exit_code, 0);
  std::size_t sloped = 0;
  for (int y = 1; y < 200; ++y) {
    for (int x = 1; x < 320; ++x) {
      // Leaves out seven pixels on either side of the borders at columns 107 and 214 and row 100.
      // The default bevel is 6 pixels wide, so its slopes lie inside that band and the colours
      // outside it must be untouched.
      const bool near_edge = std::abs(x - 107) < 8 || std::abs(x - 214) < 8 || std::abs(y - 100) < 8;
      if (!near_edge) expect_shown_near(shown, x, y, rgb(source.at(x, y)), kSixBitError);
      // Counts changes of height along each row. Column 1 is skipped because its left neighbour is
      // column 0, which the loop doesn't check.
      if (x > 1 && shown.pixels[static_cast<std::size_t>(y * 320 + x)] !=
                       shown.pixels[static_cast<std::size_t>(y * 320 + x - 1)])
        ++sloped;
    }
  }
  // Without slopes each of the 199 rows would change just once at each of its two borders, 398
  // changes in all. Asking for more than 1,194 means an average of over three steps a border.
  EXPECT_GT(sloped, 199u * 2 * 3) << "each edge between blocks became a slope of several steps";
  std::array<std::uint8_t, 768> levels{};
  std::copy(shown.levels.begin(), shown.levels.end(), levels.begin());
  EXPECT_TRUE(tool::measure_climb(levels).climbs);
}

TEST_F(ConvertCommand, ReplacesThePairOnlyWithForce) {
  // Only one file of the pair exists, which must be enough to refuse both. Otherwise a new palette
  // could end up beside an old image.
  folder.write("out/logo.bin", std::vector<std::uint8_t>{'o', 'l', 'd'});
  const test::ChildResult refused = run_tool(folder, {"convert", "picture.png", "--out-dir", "out"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "relief-tool: 'out/logo.bin' exists already (use --force to replace it)\n");
  EXPECT_EQ(out_entries(), (std::vector<std::string>{"logo.bin"})) << "logo.pal is not written either";
  EXPECT_EQ(read_out("logo.bin"), "old");

  const test::ChildResult forced = run_tool(folder, {"convert", "picture.png", "--out-dir", "out", "--force"});
  EXPECT_EQ(forced.exit_code, 0) << forced.err;
  EXPECT_EQ(out_entries(), (std::vector<std::string>{"logo.bin", "logo.pal"}));
  EXPECT_EQ(read_out("logo.bin").size(), 64007u);
}

TEST_F(ConvertCommand, BadInputGivesAClearMessageAndLeavesNoFile) {
  const std::string note = "not a picture\n";
  folder.write("notes.png", std::vector<std::uint8_t>(note.begin(), note.end()));
  std::vector<std::uint8_t> png = folder.read("picture.png");
  // The first half still begins as a PNG does, so the file is recognised as one and fails as
  // damaged, not as an unknown format.
  folder.write("cut.png", std::vector<std::uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)));
  // The header claims 2,500,000,000 pixels over the data of a 320 x 200 picture. The tool must
  // refuse it for the size it declares.
  folder.write("huge.png", test::with_declared_size(png, 50000, 50000));
  // The opposite of the test for --force: here the palette is the file that exists, so the check
  // has to look at both names.
  folder.write("out/logo.pal", std::vector<std::uint8_t>(768, 1));
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
    int exit_code = 1;  // 2: an option that makes no sense whatever the picture, a usage error
  };
  // Each message is matched from its start, so it need not be complete. The damaged picture aimed
  // at new/deeper shows that no folders are left behind by a failed run, and /proc is a folder in
  // which even the superuser can't create files.
  const Case cases[] = {
      {{"notes.png", "--out-dir", "."}, "'notes.png' is not a PNG, JPEG, GIF or WebP picture"},
      {{"missing.png", "--out-dir", "."}, "cannot open 'missing.png': No such file or directory"},
      {{"cut.png", "--out-dir", "."}, "'cut.png' is a damaged or truncated PNG"},
      {{"huge.png", "--out-dir", "."}, "'huge.png' declares 50000 x 50000 pixels"},
      {{"cut.png", "--out-dir", "new/deeper"}, "'cut.png' is a damaged or truncated PNG"},
      {{"picture.png", "--out-dir", "picture.png/deeper"},
       "cannot make folder 'picture.png/deeper': Not a directory"},
      {{"picture.png", "--out-dir", "picture.png"}, "'picture.png' is not a folder"},
      {{"picture.png", "--out-dir", "/proc"}, "cannot write in '/proc'"},
      {{"picture.png", "--out-dir", "out"}, "'out/logo.pal' exists already (use --force to replace it)"},
      {{"picture.png", "--mode", "colour", "--ramp", "black,white"}, "--ramp goes with --mode ramp only", 2},
      {{"picture.png", "--relief-width", "0"}, "--relief-width must be 0.5 to 24 pixels, not 0", 2},
      {{"picture.png", "--relief", "bevel", "--relief-width", "30"},
       "--relief-width must be 0.5 to 24 pixels, not 30",
       2},
      {{"picture.png", "--relief", "none", "--relief-width", "2"},
       "--relief-width goes with --relief auto, bevel or soft only",
       2},
  };
  // Taken once before all cases: no refused run may add anything, so the same list must hold after
  // each of them.
  const std::vector<std::string> before = folder.entries();
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"convert"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const test::ChildResult run = run_tool(folder, arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.message;
    // Searching backwards from position 0 can match at position 0 only, so this asks whether the
    // error begins with the message.
    EXPECT_EQ(run.err.rfind("relief-tool: " + c.message, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(folder.entries(), before) << c.message;
    // The old palette must be the sole entry, so a temporary file left by a refused run would fail
    // here too.
    EXPECT_EQ(out_entries(), (std::vector<std::string>{"logo.pal"})) << c.message;
  }
}

TEST_F(ConvertCommand, UnknownChoicesAreRefusedByTheCommandLine) {
  // Each of these is a usage error and must end with code 2 before anything is written, including
  // the default output names.
  for (const auto& arguments :
       {std::vector<std::string>{"convert", "picture.png", "--mode", "sepia"},
        std::vector<std::string>{"convert", "picture.png", "--fit", "fill"},
        std::vector<std::string>{"convert", "picture.png", "--relief", "emboss"},
        std::vector<std::string>{"convert", "picture.png", "--relief-width", "wide"},
        std::vector<std::string>{"convert"},
        std::vector<std::string>{"convert", "picture.png", "--ramp", "black,#12"}}) {
    const test::ChildResult run = run_tool(folder, arguments);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err, "");
    EXPECT_EQ(folder.entries(), (std::vector<std::string>{"out", "picture.png"}));
  }
  // Runs the bad ramp once more to check its wording, since the loop only asks that there be some
  // message.
  const test::ChildResult bad_ramp = run_tool(folder, {"convert", "picture.png", "--ramp", "black,#12"});
  EXPECT_EQ(bad_ramp.err.rfind("relief-tool: --ramp: ramp colour '#12' is not a colour", 0), 0u) << bad_ramp.err;
}

// A 200 x 100 RGBA PNG, transparent but for a dark block with soft edges in its middle.
void write_dark_shape_on_transparency(const std::filesystem::path& path) {
  std::vector<std::uint16_t> samples;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      // The distance to the nearest side of the block, negative outside it. The block spans
      // columns 60 to 140 and rows 30 to 70.
      const int inside = std::min({x - 60, 140 - x, y - 30, 70 - y});
      // Opacity grows by 64 a pixel inwards, so it reaches full after four. Two pixels in gives
      // 128; at the centre 20 x 64 = 1280 is clamped to 255.
      const int alpha = std::clamp(inside * 64, 0, 255);
      // The colour is the same dark grey even where nothing shows, so the alpha channel alone
      // carries the shape.
      samples.insert(samples.end(), {20, 20, 20, static_cast<std::uint16_t>(alpha)});
    }
  }
  test::write_png(path, 200, 100, {PNG_COLOR_TYPE_RGB_ALPHA, 8}, samples);
}

// Gives the pixels of a logo written by the tool as a separate process, without the seven header
// bytes, as ShownLogo does for a conversion made in the test itself.
std::vector<std::uint8_t> logo_pixels(const test::TempDir& folder, const std::string& name) {
  std::vector<std::uint8_t> bytes = folder.read(name);
  bytes.erase(bytes.begin(), bytes.begin() + 7);
  return bytes;
}

TEST_F(ConvertCommand, ADarkShapeOnTransparencyStandsOutOnWhiteAndSaysSo) {
  write_dark_shape_on_transparency(folder / "shape.png");
  const test::ChildResult run = run_tool(folder, {"convert", "shape.png", "--out-dir", "out"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("\ntransparency: composited over white, since its shapes are dark (brightness 20 of 255) and "
                         "would vanish on black (--background COLOUR to choose)\n"),
            std::string::npos)
      << run.err;
  // Three samples: the middle of the shape, a transparent part of the picture at the left, and row
  // 5, above the picture. Black bars there would form a hard border against the white background.
  const std::vector<std::uint8_t> pixels = logo_pixels(folder, "out/logo.bin");
  EXPECT_LT(pixels[100 * 320 + 160], 40) << "the shape is dark";
  EXPECT_EQ(pixels[100 * 320 + 20], 255) << "what was transparent is white";
  EXPECT_EQ(pixels[5 * 320 + 160], 255) << "and so is the letterbox";
  const test::ChildResult info = run_tool(folder, {"info", "--dir", "out"});
  EXPECT_NE(info.out.find("\nThe intro plays this logo.\n"), std::string::npos) << info.out;
}

TEST_F(ConvertCommand, AFlatLogoIsWarnedOfByConvertAndInfo) {
  // The dark shape over a background of its own colour leaves nothing to light.
  write_dark_shape_on_transparency(folder / "shape.png");
  // #141414 is 20, 20, 20, the colour of the shape itself. Compositing then gives 20 for any
  // opacity, soft edges included.
  const test::ChildResult run =
      run_tool(folder, {"convert", "shape.png", "--out-dir", "out", "--background", "#141414"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.err.find("\ntransparency: composited over #141414, as asked"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(
                "relief-tool: warning: the logo is flat: every shown pixel is value 20, so the sweep shows only its spot "
            "of light and the logo is one colour\n"),
            std::string::npos)
      << run.err;
  const test::ChildResult info = run_tool(folder, {"info", "--dir", "out"});
  EXPECT_EQ(info.exit_code, 0);
  EXPECT_EQ(info.out.find("The intro plays this logo."), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("\nThe intro runs, but the logo is flat: every shown pixel is value 20"), std::string::npos)
      << info.out;

  // Values a few apart are as good as flat for the sweep.
  const Picture faint = test::make_picture(320, 200, [](int x, int) {
    // Four bands with the values 100, 101, 102 and 103: not strictly flat, but too close together
    // for the light to show a shape.
    const auto v = static_cast<std::uint8_t>(100 + (x / 80));
    return pack_rgb(v, v, v);
  });
  test::write_rgb_png(folder / "faint.png", faint);
  // Relief is turned off so that the four values reach the logo unchanged and the warning can name
  // their exact range.
  const test::ChildResult faint_run =
      run_tool(folder, {"convert", "faint.png", "--out-dir", "out", "--force", "--fit", "stretch", "--relief", "none"});
  EXPECT_NE(faint_run.err.find("warning: the logo is flat: its values lie within 100 to 103"), std::string::npos)
      << faint_run.err;
  const test::ChildResult bad =
      run_tool(folder, {"convert", "shape.png", "--out-dir", "out", "--force", "--background", "beige"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(bad.err.rfind("relief-tool: --background: 'beige' is not a colour", 0), 0u) << bad.err;
}

TEST_F(ConvertCommand, ASmallIconIsEnlargedInCrispBlocksAndBevelled) {
  // 16 x 16 of 4 x 4 squares in four greys.
  const auto grey_at = [](int x, int y) { return static_cast<std::uint8_t>(40 + 60 * ((x / 4 + y / 4) % 4)); };
  const Picture icon = test::make_picture(16, 16, [&](int x, int y) {
    const std::uint8_t g = grey_at(x, y);
    return pack_rgb(g, g, g);
  });
  test::write_rgb_png(folder / "icon.png", icon);
  // Without relief the enlarged pixels keep their exact greys, which the loop below relies on.
  const test::ChildResult run = run_tool(folder, {"convert", "icon.png", "--out-dir", "out", "--relief", "none"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // 14 columns by 12 rows a pixel: 14 / 12 is as near the screen's 1.2 as whole numbers that fit allow.
  EXPECT_NE(run.err.find("placed (contain) on columns 48 to 271, rows 4 to 195 of the 320 x 200 screen\n"
                         "  enlarged without smoothing: each picture pixel is a block of 14 x 12\n"),
            std::string::npos)
      << run.err;
  const std::vector<std::uint8_t> pixels = logo_pixels(folder, "out/logo.bin");
  for (int y = 4; y < 196; ++y) {
    for (int x = 48; x < 272; ++x) {
      // Undoes the placement. 16 blocks of 14 columns take 224, centred from column 48, and 16 of
      // 12 rows take 192, from row 4. Screen pixel (132, 40) is icon pixel (6, 3), whose grey is
      // 100.
      ASSERT_EQ(pixels[static_cast<std::size_t>(y * 320 + x)], grey_at((x - 48) / 14, (y - 4) / 12)) << x << ", " << y;
    }
  }
  // Left to choose, the tool goes by the enlargement, not by how much detail it measures: whole
  // blocks have hard edges whatever the icon shows.
  const test::ChildResult chosen = run_tool(folder, {"convert", "icon.png", "--out-dir", "out", "--force"});
  EXPECT_NE(chosen.err.find("\nrelief: bevel, slopes 6 pixels wide (chosen: the picture is enlarged in whole blocks "
                            "of 14 x 12 pixels, so its edges are hard)\n"),
            std::string::npos)
      << chosen.err;
}

// A photo-like picture: smooth light and shade with a camera's fine grain.
Picture grainy_photo() {
  // A fixed seed makes the grain the same on each run, so the chosen relief and its percentages
  // don't vary between runs.
  std::uint32_t seed = 99;
  return test::make_picture(640, 480, [&](int x, int y) {
    seed = seed * 1103515245 + 12345;
    // Takes the upper bits, because the low bits of this kind of generator repeat after short
    // periods. The result lies within -20 to 20.
    const int grain = static_cast<int>((seed >> 16) % 41) - 20;
    // Shade stays within 0.1 and 0.9, slow waves against which the grain stands out as fine
    // detail.
    const double shade = 0.5 + 0.4 * std::sin(x / 50.0) * std::cos(y / 70.0);
    const int v = std::clamp(static_cast<int>(shade * 255) + grain, 0, 255);
    return pack_rgb(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v * 3 / 4),
                    static_cast<std::uint8_t>(v / 2));
  });
}

TEST_F(ConvertCommand, BothModesShapeTheSamePictureAlike) {
  test::write_rgb_png(folder / "photo.png", grainy_photo());
  const test::ChildResult ramp = run_tool(folder, {"convert", "photo.png", "--out-dir", "out"});
  const test::ChildResult colour =
      run_tool(folder, {"convert", "photo.png", "--out-dir", "out", "--force", "--mode", "colour"});
  // Cuts out the line that starts with "relief: "; the colon keeps it from finding the visibility
  // line. If there is no such line, npos + 1 wraps to 0 and the report's first line comes back,
  // which fails the check for a soft relief.
  const auto relief_line = [](const std::string& out) {
    const std::size_t at = out.find("\nrelief: ");
    return out.substr(at + 1, out.find('\n', at + 1) - at - 1);
  };
  EXPECT_NE(relief_line(ramp.err).find("relief: soft"), std::string::npos) << ramp.err;
  // Compares the whole line, percentages included, so both modes must have judged the picture by
  // the same measure and not just reached the same choice.
  EXPECT_EQ(relief_line(colour.err), relief_line(ramp.err));
}

TEST(Convert, ColourModeKeepsAHighlightAndASmoothGradientHasNoRings) {
  // An orange disc, brightest in its middle and darker outwards, on black.
  const Picture disc = test::make_picture(640, 480, [](int x, int y) {
    const double r = std::hypot(x - 320, y - 240) / 200;
    // Light is 1 in the middle and falls evenly to 0 at a radius of 200 pixels. At (420, 240) it
    // is 0.5, which gives 127, 64, 0.
    const double light = std::max(0.0, 1 - r);
    return pack_rgb(static_cast<std::uint8_t>(255 * light), static_cast<std::uint8_t>(128 * light), 0);
  });
  tool::ConvertOptions options;
  options.mode = tool::PaletteMode::Colour;
  const ShownLogo shown(disc, options);
  ASSERT_EQ(shown.exit_code, 0);
  // The hold shows the disc's own orange in its middle...
  expect_shown_near(shown, 160, 100, {255, 128, 0}, 8);
  // ...and the sweep's light, at entries up to 250, climbs past it to white.
  const auto level_sum = [&](std::size_t entry) {
    return shown.levels[3 * entry] + shown.levels[3 * entry + 1] + shown.levels[3 * entry + 2];
  };
  // Levels go up to 63, so 180 of a possible 189 is close to white. The disc's orange comes to
  // about 95 and could not reach it.
  EXPECT_GE(level_sum(250), 3 * 60) << "a highlight, not the disc's orange";
  DacLevels levels{};
  std::copy(shown.levels.begin(), shown.levels.end(), levels.begin());
  EXPECT_TRUE(tool::measure_climb(levels).climbs);
  // Outwards from the middle, the heights only fall, a little at a time: no rings of steps or rims.
  for (int x = 161; x < 250; ++x) {
    const int here = shown.pixels[static_cast<std::size_t>(100 * 320 + x)];
    const int before = shown.pixels[static_cast<std::size_t>(100 * 320 + x - 1)];
    ASSERT_LE(here, before) << "column " << x;
    ASSERT_LE(before - here, 3) << "column " << x;
  }
}

}  // namespace
}  // namespace relief

namespace relief {
namespace {

// Pictures as users bring them, with what convert says (and makes) and what info then says.
struct AdviceCase {
  // Also decides the file's extension: a case that writes a WebP or a GIF must have that word in
  // its name, spelt the same way, or its picture is saved as .png.
  const char* name;
  // Null means the picture of the case before is used again, so the order of the cases matters and
  // the first must have a writer.
  std::function<void(const std::filesystem::path&)> write;
  std::vector<std::string> options;
  std::vector<std::string> convert_says;     // each in convert's standard error
  std::vector<std::string> convert_never;    // none of these
  // Looked for right after a line break, so it must be the beginning of a line but may stop short
  // of its end.
  std::string info_verdict;                  // info's verdict line, from its start
};

void write_grey(const std::filesystem::path& path, int width, int height, std::function<std::uint8_t(int, int)> grey) {
  test::write_rgb_png(path, test::make_picture(width, height, [&](int x, int y) {
    const std::uint8_t v = grey(x, y);
    return pack_rgb(v, v, v);
  }));
}

// "DEMO"-like blocks of lettering in `ink` over black.
std::function<void(const std::filesystem::path&)> lettering(std::uint8_t ink) {
  // Copies the ink into the function it returns, which is called after lettering() has ended; a
  // reference would point to a parameter that is gone.
  return [ink](const std::filesystem::path& path) {
    write_grey(path, 640, 480, [ink](int x, int y) {
      // Odd multiples of 40 between columns 80 and 560 give six upright bars, the first over
      // columns 120 to 159, on rows 141 to 339.
      return static_cast<std::uint8_t>(y > 140 && y < 340 && x > 80 && x < 560 && (x / 40) % 2 == 1 ? ink : 0);
    });
  };
}

std::vector<AdviceCase> advice_cases() {
  // Makes a writer for bytes encoded beforehand. The writer keeps its own copy, since the encoded
  // bytes don't outlive the building of the list.
  const auto write_bytes = [](std::vector<std::uint8_t> bytes) {
    return [bytes](const std::filesystem::path& path) {
      // The stream is a temporary and closes at the end of the statement, so the file is complete
      // when the tool opens it.
      std::ofstream(path, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
  };
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < 64 * 48; ++i) {
    // Pixel i is at column i % 64 and row i / 64. The shape covers columns 17 to 47 and rows 13 to
    // 35, opaque on a transparent ground.
    const bool shape = (i % 64) > 16 && (i % 64) < 48 && i / 64 > 12 && i / 64 < 36;
    rgba.insert(rgba.end(), {20, 20, 20, static_cast<std::uint8_t>(shape ? 255 : 0)});
  }
  std::vector<std::uint8_t> indices(64 * 48);
  // Stripes 16 columns wide that alternate between the two palette entries, which give the GIF
  // hard edges for the bevel it is expected to get.
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = (i % 64) / 16 % 2 == 0 ? 0 : 1;
  return {
      {"white lettering", lettering(255), {}, {"relief: bevel", "hard edges between them", "relief visibility: "},
       {"warning"}, "The intro plays this logo.\n"},
      {"#202020 lettering", lettering(0x20), {},
       {"relief-tool: warning: the sweep will show little of this logo: its values span only 0 to 32, under a quarter"},
       {}, "The intro plays this logo, but the sweep will show little of it: its values span only 0 to 32"},
      {"a smooth gradient",
       [](const std::filesystem::path& path) {
         // 255 levels over 640 columns, so neighbours differ by one level at most and the whole
         // picture counts as smooth shading.
         write_grey(path, 640, 480, [](int x, int) { return static_cast<std::uint8_t>(x * 255 / 639); });
       },
       {},
       {"chosen: the picture is smooth shading, 100% of it changing by 2 levels a pixel or less, with no hard edges",
        "relief-tool: warning: the sweep will show little of this logo: its slopes are gentle"},
       {"100% of the picture is flat", "shapes with hard edges"}, "The intro plays this logo, but the sweep will show"},
      {"a 3000 x 300 banner",
       [](const std::filesystem::path& path) {
         // Ten bars of 150 columns. Fitted to 320 columns, the 300 rows become 32, and the
         // screen's tall pixels make that 27. 320 x 27 is 8,640 of 64,000 pixels, the 13% in the
         // expected warning.
         write_grey(path, 3000, 300, [](int x, int y) {
           return static_cast<std::uint8_t>(y > 100 && y < 200 && (x / 150) % 2 == 1 ? 255 : 0);
         });
       },
       {},
       {"relief-tool: warning: the picture fills only 13% of the screen (320 x 27 pixels): --fit cover fills it"},
       {}, "The intro plays this logo.\n"},
      {"the banner covering the screen", nullptr, {"--fit", "cover"}, {"placed (cover)"}, {"fills only"},
       "The intro plays this logo.\n"},
      {"a transparent WebP, background chosen", write_bytes(test::webp_bytes(64, 48, {rgba})), {},
       {"read logo.webp: 64 x 48 WebP", "(--background COLOUR to choose)"}, {}, "The intro plays this logo"},
      {"the WebP on a background asked for", nullptr, {"--background", "black"},
       {"composited over #000000, as asked\n"}, {"(--background COLOUR to choose)"}, "The intro plays this logo"},
      {"a GIF", write_bytes(test::gif_bytes(64, 48, {{0, 0, 0}, {255, 255, 255}}, {indices}, -1)), {},
       {"read logo.gif: 64 x 48 GIF", "relief: bevel"}, {"transparency"}, "The intro plays this logo"},
  };
}

TEST_F(ConvertCommand, PicturesAsUsersBringThemGetTheAdviceTheyNeed) {
  // Lives outside the loop so that a case without a writer still finds the name of the picture
  // written before it.
  std::string last_picture;
  for (const AdviceCase& c : advice_cases()) {
    // Adds the case's name to any failure below, since the checks themselves are the same for all
    // cases.
    SCOPED_TRACE(c.name);
    // A case without a writer takes the picture before it again.
    if (c.write) {
      const std::string extension = std::string(c.name).find("WebP") != std::string::npos ? ".webp"
                                    : std::string(c.name).find("GIF") != std::string::npos ? ".gif"
                                                                                            : ".png";
      last_picture = "logo" + extension;
      c.write(folder / last_picture);
    }
    // --force lets each case replace the pair of the one before. The info run further down then
    // reads the pair this case wrote.
    std::vector<std::string> arguments = {"convert", last_picture, "--out-dir", "out", "--force"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const test::ChildResult run = run_tool(folder, arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (const std::string& said : c.convert_says) EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    for (const std::string& never : c.convert_never) EXPECT_EQ(run.err.find(never), std::string::npos) << run.err;
    const test::ChildResult info = run_tool(folder, {"info", "--dir", "out"});
    EXPECT_EQ(info.exit_code, 0) << info.err;
    EXPECT_NE(info.out.find("\n" + c.info_verdict), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\nrelief visibility: "), std::string::npos) << info.out;
  }
}

TEST_F(ConvertCommand, TheVisibilityFigureTellsAShapedReliefFromAnUnshapedOrFlatOne) {
  lettering(255)(folder / "letters.png");
  write_grey(folder / "flat.png", 640, 480, [](int, int) { return std::uint8_t{90}; });
  // Converts with the given arguments, the picture's name among them, and returns the visibility
  // as a whole percentage. A missing line is reported with EXPECT and gives -1, since ASSERT can't
  // be used in a function that returns a value.
  const auto figure = [&](const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"convert", "--out-dir", "out", "--force"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const test::ChildResult run = run_tool(folder, arguments);
    const std::size_t at = run.err.find("relief visibility: ");
    EXPECT_NE(at, std::string::npos) << run.err;
    // 19 is the length of "relief visibility: ". stoi reads the digits and stops at the percent
    // sign, so "85% (of" gives 85.
    return at == std::string::npos ? -1 : std::stoi(run.err.substr(at + 19));
  };
  const int bevelled = figure({"letters.png"});
  const int unshaped = figure({"letters.png", "--relief", "none"});
  // Compares the two figures with each other rather than with fixed values, so the test survives
  // small changes in how visibility is measured.
  EXPECT_GT(bevelled, 2 * unshaped) << "a bevel gives the light slopes to show; hard edges alone show little";
  EXPECT_EQ(figure({"flat.png"}), 0) << "a flat logo shows the light's spot and nothing else";
}

}  // namespace
}  // namespace relief
