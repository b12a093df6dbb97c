// Reading pictures: every PNG colour type and bit depth, JPEG, and the files
// that must be refused with a clear message.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "tests/support/child_process.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"
#include "tools/base/tool_errors.h"
#include "tools/image/colour_path.h"
#include "tools/image/picture_reader.h"

namespace relief {
namespace {

using tool::pack_rgb;
using tool::RgbPixel;

// Three equal channels, so an expected grey can be written as one number and compared with a whole
// packed pixel, which also catches a reader that tints greys.
RgbPixel grey(std::uint8_t value) { return pack_rgb(value, value, value); }

// One picture written to a file and the pixels it must read back as. The samples run row by row
// with a pixel's channels side by side, in the units of the file: 0 to 3 for a 2-bit grey, up to
// 0xFFFF for 16 bits, and palette indices for the palette types.
struct PngCase {
  const char* name;
  test::PngLayout layout;
  int width, height;
  std::vector<std::uint16_t> samples;
  // These are 8-bit colours with alpha already applied over black. Grey 200 at alpha 128 is
  // expected as 100, since 200 * 128 / 255 is 100.4.
  std::vector<RgbPixel> expected;
  std::vector<test::PngColour> palette = {};
  // This may be shorter than the palette, and PNG then takes the remaining entries as opaque. The
  // transparency case gives {128, 255} for three colours, so red halves to 128 while the third
  // entry keeps its 10, 20, 30.
  std::vector<std::uint8_t> palette_alpha = {};
};

// The table pairs each colour type with the depths under test. Low depths must stretch to the full
// range by 255 / (2^depth - 1): a 2-bit 1 becomes 85 and a 4-bit 7 becomes 7 * 17 = 119. Sixteen
// bits must come down to eight, so 0x6464 becomes 100. With alpha 51, a fifth of 255, the colour
// 255, 100, 50 becomes 51, 20, 10.
std::vector<PngCase> png_cases() {
  return {
      {"grey 1-bit", {PNG_COLOR_TYPE_GRAY, 1}, 3, 1, {0, 1, 0}, {grey(0), grey(255), grey(0)}},
      {"grey 2-bit", {PNG_COLOR_TYPE_GRAY, 2}, 4, 1, {0, 1, 2, 3}, {grey(0), grey(85), grey(170), grey(255)}},
      {"grey 4-bit", {PNG_COLOR_TYPE_GRAY, 4}, 3, 1, {0, 7, 15}, {grey(0), grey(119), grey(255)}},
      {"grey 8-bit",
       {PNG_COLOR_TYPE_GRAY, 8},
       3,
       2,
       {0, 50, 128, 200, 255, 17},
       {grey(0), grey(50), grey(128), grey(200), grey(255), grey(17)}},
      // Stored values are taken as they are: no gamma step makes 16-bit mid-grey brighter.
      {"grey 16-bit", {PNG_COLOR_TYPE_GRAY, 16}, 3, 1, {0, 0x8080, 0xFFFF}, {grey(0), grey(128), grey(255)}},
      {"grey and alpha 8-bit", {PNG_COLOR_TYPE_GRAY_ALPHA, 8}, 2, 1, {200, 128, 200, 255}, {grey(100), grey(200)}},
      {"grey and alpha 16-bit",
       {PNG_COLOR_TYPE_GRAY_ALPHA, 16},
       2,
       1,
       {0xC8C8, 0, 0xC8C8, 0xFFFF},
       {grey(0), grey(200)}},
      {"RGB 8-bit", {PNG_COLOR_TYPE_RGB, 8}, 2, 1, {255, 100, 0, 1, 2, 3}, {pack_rgb(255, 100, 0), pack_rgb(1, 2, 3)}},
      {"RGB 16-bit", {PNG_COLOR_TYPE_RGB, 16}, 1, 1, {0xFFFF, 0x6464, 0x0101}, {pack_rgb(255, 100, 1)}},
      {"RGBA 8-bit, alpha over black",
       {PNG_COLOR_TYPE_RGB_ALPHA, 8},
       3,
       1,
       {255, 100, 50, 0, 255, 100, 50, 255, 255, 100, 50, 51},
       {pack_rgb(0, 0, 0), pack_rgb(255, 100, 50), pack_rgb(51, 20, 10)}},
      {"RGBA 16-bit", {PNG_COLOR_TYPE_RGB_ALPHA, 16}, 1, 1, {0xFFFF, 0xFFFF, 0, 0x8080}, {pack_rgb(128, 128, 0)}},
      {"palette 8-bit with transparency",
       {PNG_COLOR_TYPE_PALETTE, 8},
       3,
       1,
       {0, 1, 2},
       {pack_rgb(128, 0, 0), pack_rgb(0, 255, 0), pack_rgb(10, 20, 30)},
       {{255, 0, 0}, {0, 255, 0}, {10, 20, 30}},
       {128, 255}},
      {"palette 1-bit",
       {PNG_COLOR_TYPE_PALETTE, 1},
       3,
       1,
       {1, 0, 1},
       {pack_rgb(9, 8, 7), pack_rgb(1, 2, 3), pack_rgb(9, 8, 7)},
       {{1, 2, 3}, {9, 8, 7}}},
      {"palette 4-bit",
       {PNG_COLOR_TYPE_PALETTE, 4},
       2,
       1,
       {2, 0},
       {pack_rgb(200, 100, 50), pack_rgb(0, 0, 0)},
       {{0, 0, 0}, {5, 5, 5}, {200, 100, 50}}},
  };
}

// All cases reuse one file name, so each picture replaces the one before. The case name in the
// failure message is what tells them apart.
TEST(PictureReader, ReadsEveryPngColourTypeAndBitDepth) {
  test::TempDir folder;
  for (const PngCase& c : png_cases()) {
    const auto path = folder / "picture.png";
    // Both palette arguments are empty for the types that have no palette.
    test::write_png(path, c.width, c.height, c.layout, c.samples, c.palette, c.palette_alpha);
    const tool::Picture picture = tool::read_picture(path);
    EXPECT_EQ(picture.width, c.width) << c.name;
    EXPECT_EQ(picture.height, c.height) << c.name;
    EXPECT_EQ(picture.format, "PNG");
    EXPECT_EQ(picture.pixels, c.expected) << c.name;
  }
}

TEST(PictureReader, ReadsInterlacedPngs) {
  test::TempDir folder;
  const int size = 13;  // more than one 8 x 8 block, so every pass has pixels
  std::vector<std::uint16_t> samples;
  std::vector<RgbPixel> expected;
  // The index i ends at 168, so red alone differs for each pixel and a pixel put in the wrong
  // place by a pass shows up. Green wraps on purpose: i = 100 gives 300, stored as 44.
  for (int i = 0; i < size * size; ++i) {
    const auto r = static_cast<std::uint8_t>(i), g = static_cast<std::uint8_t>(3 * i),
               b = static_cast<std::uint8_t>(255 - i);
    samples.insert(samples.end(), {r, g, b});
    expected.push_back(pack_rgb(r, g, b));
  }
  // The third member of the layout asks for interlacing. The samples are still handed over in
  // plain row order, and the reader must return them in that order.
  test::write_png(folder / "interlaced.png", size, size, {PNG_COLOR_TYPE_RGB, 8, true}, samples);
  EXPECT_EQ(tool::read_picture(folder / "interlaced.png").pixels, expected);
}

TEST(PictureReader, ReadsColourAndGreyJpegs) {
  test::TempDir folder;
  // Flat 16 x 16 halves, so the JPEG's own error stays small.
  std::vector<std::uint8_t> colour;
  std::vector<std::uint8_t> greys;
  // The colour edge at x = 16 falls between JPEG blocks, even when chroma is stored at half size
  // in 16 x 16 units. No block mixes the two colours, so there is no ringing to allow for.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      colour.insert(colour.end(), x < 16 ? std::initializer_list<std::uint8_t>{200, 60, 30}
                                         : std::initializer_list<std::uint8_t>{20, 90, 220});
      greys.push_back(x < 16 ? 40 : 210);
    }
  }
  // JPEG is lossy, so colours are compared channel by channel with 6 levels of slack. Red 200 may
  // come back as anything from 194 to 206.
  const auto near = [](RgbPixel got, RgbPixel want) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 6; };
    return close(tool::red_of(got), tool::red_of(want)) && close(tool::green_of(got), tool::green_of(want)) &&
           close(tool::blue_of(got), tool::blue_of(want));
  };
  folder.write("colour.jpg", test::jpeg_bytes(32, 16, 3, colour, 95));
  folder.write("grey.jpg", test::jpeg_bytes(32, 16, 1, greys, 95));
  const tool::Picture in_colour = tool::read_picture(folder / "colour.jpg");
  const tool::Picture in_grey = tool::read_picture(folder / "grey.jpg");
  // The size is asserted before pixels are fetched by position, so a wrong size ends the test
  // here.
  ASSERT_EQ(in_colour.width, 32);
  ASSERT_EQ(in_colour.height, 16);
  EXPECT_EQ(in_colour.format, "JPEG");
  // The two sample points, x = 4 and x = 27, lie well inside their halves, away from the edge at
  // 16.
  EXPECT_TRUE(near(in_colour.at(4, 8), pack_rgb(200, 60, 30))) << std::hex << in_colour.at(4, 8);
  EXPECT_TRUE(near(in_colour.at(27, 8), pack_rgb(20, 90, 220))) << std::hex << in_colour.at(27, 8);
  // The pixel is compared with a grey made from its own red channel, so this holds exactly when
  // its three channels agree, whatever level JPEG's rounding gave it.
  EXPECT_EQ(in_grey.at(4, 8), grey(tool::red_of(in_grey.at(4, 8)))) << "grey stays grey";
  EXPECT_TRUE(near(in_grey.at(4, 8), grey(40)));
  EXPECT_TRUE(near(in_grey.at(27, 8), grey(210)));
}

// A 48 x 48 PNG of noise, so that its pixel data spans many bytes.
std::vector<std::uint8_t> noisy_png(const test::TempDir& folder) {
  std::vector<std::uint16_t> samples;
  // A fixed seed makes the same noise on each run, so the cut and damage positions that the tests
  // derive from the file size stay the same too.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 48 * 48 * 3; ++i) {
    // The product wraps modulo 2^32, which is well defined for unsigned numbers. Bits 16 to 23 are
    // taken because the lowest bits of such a generator repeat after a short period. Noise hardly
    // compresses, so most of the 48 * 48 * 3 = 6912 sample bytes remain in the file, and its
    // middle byte is pixel data.
    seed = seed * 1103515245 + 12345;
    samples.push_back(static_cast<std::uint16_t>((seed >> 16) & 0xFF));
  }
  // The picture goes through a file in the caller's folder, so a noise.png is left there beside
  // the files the test writes itself.
  test::write_png(folder / "noise.png", 48, 48, {PNG_COLOR_TYPE_RGB, 8}, samples);
  return folder.read("noise.png");
}

// The read must throw a ToolError whose text contains the message. A part of the text is enough,
// which lets callers leave out the path that stands in front. A read that succeeds is recorded as
// a failure, and an exception of another type is not caught here, so it fails the test as well.
void expect_refused(const std::filesystem::path& path, const std::string& message) {
  try {
    tool::read_picture(path);
    ADD_FAILURE() << path << " was read";
  } catch (const tool::ToolError& error) {
    EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
  }
}

TEST(PictureReader, RefusesFilesThatAreNoPicture) {
  test::TempDir folder;
  const std::string text = "a text file, not a picture\n";
  folder.write("notes.png", std::vector<std::uint8_t>(text.begin(), text.end()));
  folder.write("empty.png", {});
  // The name ends in .png but the contents are text, so the refusal has to come from the bytes.
  // This check spells out the quoted path too, which most others leave out.
  expect_refused(folder / "notes.png", "'" + (folder / "notes.png").string() + "' is not a PNG, JPEG, GIF or WebP picture");
  expect_refused(folder / "empty.png", "is empty: not a picture");
  // The end of this message is the system's own text for a file that does not exist.
  expect_refused(folder / "missing.png",
                 "cannot open '" + (folder / "missing.png").string() + "': No such file or directory");
}

TEST(PictureReader, RefusesTruncatedAndDamagedPngs) {
  test::TempDir folder;
  const std::vector<std::uint8_t> whole = noisy_png(folder);
  // Cut in the signature's end, in IHDR, in the pixel data, and with IEND missing.
  for (std::size_t keep : {std::size_t{8}, std::size_t{20}, std::size_t{60}, whole.size() / 2, whole.size() - 12}) {
    // Keeping 8 bytes leaves the signature with nothing after it, and 20 ends within the IHDR
    // chunk, which fills bytes 8 to 32. Dropping the last 12 removes exactly IEND, made of a
    // length, a type and a CRC of 4 bytes each. All the pixels are then present, and the file must
    // still be refused.
    folder.write("cut.png", std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(keep)));
    SCOPED_TRACE(keep);
    expect_refused(folder / "cut.png", "is a damaged or truncated PNG");
  }
  std::vector<std::uint8_t> damaged = whole;
  // XOR with a mask that is not zero changes the byte whatever it held, and a CRC-32 detects any
  // change confined to one byte.
  damaged[whole.size() / 2] ^= 0x55;  // inside the pixel data: its CRC no longer matches
  folder.write("damaged.png", damaged);
  expect_refused(folder / "damaged.png", "is a damaged or truncated PNG");
}

TEST(PictureReader, RefusesTruncatedJpegs) {
  test::TempDir folder;
  std::vector<std::uint8_t> samples(64 * 64 * 3);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 7);
  const std::vector<std::uint8_t> whole = test::jpeg_bytes(64, 64, 3, samples, 90);
  // Forty bytes end before any picture data, as the quantisation table alone is longer than that.
  // Dropping the last 2 bytes removes just the end-of-image marker, so a JPEG whose pixels are
  // complete is refused too.
  for (std::size_t keep : {std::size_t{40}, whole.size() / 2, whole.size() - 2}) {
    folder.write("cut.jpg", std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(keep)));
    SCOPED_TRACE(keep);
    expect_refused(folder / "cut.jpg", "is a damaged or truncated JPEG");
  }
}

TEST(PictureReader, RefusesHugeDeclaredSizesBeforeAllocating) {
  test::TempDir folder;
  // Just the declared size is changed; the pixel data stays that of 48 x 48. The header promises
  // 10,000,000,000 pixels, and the refusal must come from that number, not from a failed
  // allocation or from data running out.
  folder.write("huge.png", test::with_declared_size(noisy_png(folder), 100000, 100000));
  expect_refused(folder / "huge.png", "declares 100000 x 100000 pixels, more than the converter takes");
  std::vector<std::uint8_t> samples(16 * 16 * 3, 128);
  // Each side of 60000 is within the limit of 65535, so this one is refused for its total of 3.6
  // billion pixels. The PNG above breaks the limit on a side as well.
  folder.write("huge.jpg", test::with_declared_size(test::jpeg_bytes(16, 16, 3, samples, 90), 60000, 60000));
  expect_refused(folder / "huge.jpg", "declares 60000 x 60000 pixels");
}

TEST(PictureReader, AProgressiveJpegOfTooManyScansIsRefusedBeforeItTakesLong) {
  test::TempDir folder;
  std::vector<std::uint8_t> greys(64 * 48);
  for (std::size_t i = 0; i < greys.size(); ++i) greys[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 3));
  // An ordinary progressive JPEG comes first, to show that the limit counts scans and does not
  // turn away progressive files as such.
  folder.write("usual.jpg", test::progressive_jpeg_bytes(64, 48, greys, false));
  const tool::Picture usual = tool::read_picture(folder / "usual.jpg");
  EXPECT_EQ(usual.width, 64);
  EXPECT_EQ(usual.height, 48);
  // The same pixels and size are now spread over too many scans. Each scan costs a pass over the
  // picture, so a small file could otherwise keep the decoder busy for long.
  folder.write("scans.jpg", test::progressive_jpeg_bytes(64, 48, greys, true));
  expect_refused(folder / "scans.jpg", "is a progressive JPEG of more than 100 scans, more than the converter takes");
}

TEST(PictureReader, SizeLimitsAreASideAndATotalDeclaredAndATotalHeld) {
  // Two limits are told apart. A declared size needs sides from 1 to 65535 and at most 100,000,000
  // pixels: 10000 x 10000 passes and 10001 x 10000 does not. A held size is judged by its total of
  // at most 40,000,000: 8000 x 5000 fits, one more row does not, and 65536 x 1 or 0 x 10 pass
  // because their totals are small.
  struct Case {
    std::uint64_t width, height;
    bool declared, held;
  };
  const Case cases[] = {{1, 1, true, true},          {65535, 1, true, true},       {65536, 1, false, true},
                        {1, 65536, false, true},     {8000, 5000, true, true},     {8000, 5001, true, false},
                        {10000, 10000, true, false}, {10001, 10000, false, false}, {0, 10, false, true},
                        {10, 0, false, true}};
  // Either check is called through the same lambda, which turns a ToolError into false. An
  // exception of another type passes through and fails the test.
  const auto accepts = [](auto check, const Case& c) {
    try {
      check("p.png", c.width, c.height);
    } catch (const tool::ToolError&) {
      return false;
    }
    return true;
  };
  for (const Case& c : cases) {
    EXPECT_EQ(accepts(tool::check_picture_size, c), c.declared) << c.width << " x " << c.height << " declared";
    EXPECT_EQ(accepts(tool::check_held_size, c), c.held) << c.width << " x " << c.height << " held";
  }
}

// 32 x 16 grey, dark on the left half and light on the right, with a
// middle-grey top-left corner block, so that every turn and mirror tells apart.
std::vector<std::uint8_t> marked_greys() {
  std::vector<std::uint8_t> greys;
  for (int y = 0; y < 16; ++y) {
    // The first condition wins, so the corner block is cut out of the dark half: (2, 2) is 128,
    // (12, 12) is 30 and (20, 2) is 220. The block is 8 x 8, one whole JPEG block, so it survives
    // compression almost unchanged.
    for (int x = 0; x < 32; ++x) greys.push_back(x < 8 && y < 8 ? 128 : x < 16 ? 30 : 220);
  }
  return greys;
}

// Red stands for the grey level, which is enough for pictures whose channels are equal.
int grey_at(const tool::Picture& picture, int x, int y) { return tool::red_of(picture.at(x, y)); }

TEST(PictureReader, TurnsJpegsAndPngsUprightAsTheirExifOrientationSays) {
  // Each row follows two stored points, (2, 2) in the corner block and (12, 12) in the dark half,
  // to their upright places. For orientation 6, a stored (x, y) moves to (15 - y, x), so the
  // points land at (13, 2) and (3, 12). Orientations 5 to 8 swap the sides, so 32 x 16 becomes 16
  // x 32. Two points are needed because one alone could match under a wrong turn.
  struct Case {
    int orientation;
    int width, height;       // upright
    int corner_x, corner_y;  // where the marked corner block lands, upright
    int dark_x, dark_y;      // a pixel of the dark half, upright
  };
  // Stored: corner block at the top left, dark half left, light half right.
  const Case cases[] = {
      {1, 32, 16, 2, 2, 12, 12}, {2, 32, 16, 29, 2, 19, 12}, {3, 32, 16, 29, 13, 19, 3}, {4, 32, 16, 2, 13, 12, 3},
      {5, 16, 32, 2, 2, 12, 12}, {6, 16, 32, 13, 2, 3, 12},  {7, 16, 32, 13, 29, 3, 19}, {8, 16, 32, 2, 29, 12, 19},
  };
  test::TempDir folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    folder.write("photo.jpg", test::oriented_jpeg_bytes(32, 16, 1, marked_greys(), c.orientation));
    test::write_oriented_grey_png(folder / "photo.png", 32, 16, marked_greys(), c.orientation);
    for (const char* name : {"photo.jpg", "photo.png"}) {
      SCOPED_TRACE(name);
      const tool::Picture picture = tool::read_picture(folder / name);
      ASSERT_EQ(picture.width, c.width);
      ASSERT_EQ(picture.height, c.height);
      // The slack of 8 levels is for the JPEG, and the PNG shares the check. It is far smaller
      // than the gaps between 30, 128 and 220.
      EXPECT_NEAR(grey_at(picture, c.corner_x, c.corner_y), 128, 8);
      EXPECT_NEAR(grey_at(picture, c.dark_x, c.dark_y), 30, 8);
      // A turn is reported among the picture's steps, while orientation 1 leaves nothing to do and
      // so nothing to report.
      EXPECT_EQ(picture.steps.empty(), c.orientation == 1);
    }
  }
}

TEST(PictureReader, ReadsCmykAndYcckJpegsWithAdobesInvertedInks) {
  // Inverted inks: 255 is none. Left: cyan ink alone; right: black ink at half.
  std::vector<std::uint8_t> inks;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      // The order is cyan, magenta, yellow, black. A 0 in the first place is full cyan, which
      // takes away all the red, and 128 in the last lets half the light through, so the right half
      // should read as about 128 in each channel.
      inks.insert(inks.end(), x < 16 ? std::initializer_list<std::uint8_t>{0, 255, 255, 255}
                                     : std::initializer_list<std::uint8_t>{255, 255, 255, 128});
    }
  }
  test::TempDir folder;
  // The same inks are stored both ways. YCCK holds the first three as luma and chroma, so the
  // reader must undo that step first, and then both files have to give the same colours.
  for (const bool ycck : {false, true}) {
    SCOPED_TRACE(ycck ? "YCCK" : "CMYK");
    folder.write("print.jpg", test::cmyk_jpeg_bytes(32, 16, inks, ycck));
    const tool::Picture picture = tool::read_picture(folder / "print.jpg");
    EXPECT_EQ(picture.format, ycck ? "YCCK JPEG" : "CMYK JPEG");
    const RgbPixel cyan = picture.at(4, 8);
    EXPECT_LT(tool::red_of(cyan), 12);
    EXPECT_GT(tool::green_of(cyan), 240);
    EXPECT_GT(tool::blue_of(cyan), 240);
    const RgbPixel half_black = picture.at(27, 8);
    EXPECT_NEAR(tool::red_of(half_black), 128, 6);
    // The level may be a little off, but black ink alone must not leave a tint between red and
    // blue.
    EXPECT_EQ(tool::red_of(half_black), tool::blue_of(half_black));
  }
}

TEST(PictureReader, ConvertsAColourProfileToSrgb) {
  // The same stored values, with and without a profile of linear channels.
  std::vector<std::uint16_t> rgb;
  for (int i = 0; i < 4; ++i) rgb.insert(rgb.end(), {64, 64, 64});
  test::TempDir folder;
  test::write_png_with_profile(folder / "linear.png", 2, 2, rgb, test::linear_rgb_profile());
  test::write_png(folder / "plain.png", 2, 2, {PNG_COLOR_TYPE_RGB, 8}, rgb);
  const tool::Picture linear = tool::read_picture(folder / "linear.png");
  const tool::Picture plain = tool::read_picture(folder / "plain.png");
  // With no profile the 64 comes back untouched, so the difference measured below is due to the
  // profile alone.
  EXPECT_EQ(plain.at(1, 1), grey(64));
  // Linear 64 / 255 is 0.251 of the light, which sRGB stores as 137.
  EXPECT_NEAR(grey_at(linear, 1, 1), 137, 3);
  EXPECT_NEAR(tool::green_of(linear.at(1, 1)), 137, 3);
  // The conversion must be the one step reported, since this picture needs neither a turn nor a
  // shrink.
  ASSERT_EQ(linear.steps.size(), 1u);
  EXPECT_NE(linear.steps[0].find("converted to sRGB"), std::string::npos) << linear.steps[0];
}

TEST(PictureReader, KeepsAlphaBesideTheColour) {
  test::TempDir folder;
  // Transparent, half and opaque dark red; then a grey picture with no alpha.
  test::write_png(folder / "alpha.png", 3, 1, {PNG_COLOR_TYPE_RGB_ALPHA, 8},
                  {100, 0, 0, 0, 100, 0, 0, 128, 100, 0, 0, 255});
  const tool::Picture picture = tool::read_picture(folder / "alpha.png");
  // Alpha is kept as stored, while the pixels already have it applied: red 100 at alpha 128
  // becomes 50. Code that uses both must not multiply by alpha a second time.
  EXPECT_EQ(picture.alpha, (std::vector<std::uint8_t>{0, 128, 255}));
  EXPECT_EQ(picture.pixels, (std::vector<RgbPixel>{0, pack_rgb(50, 0, 0), pack_rgb(100, 0, 0)}));
  test::write_png(folder / "opaque.png", 2, 1, {PNG_COLOR_TYPE_RGB_ALPHA, 8}, {1, 2, 3, 255, 4, 5, 6, 255});
  EXPECT_FALSE(tool::read_picture(folder / "opaque.png").has_alpha()) << "alpha that is opaque all over is dropped";
}

TEST(PictureReader, ShrinksAsItDecodesToTheLeastScaleAsked) {
  // A quarter of each side: a JPEG and a PNG are both averaged in blocks of 4 x 4 as their rows come.
  const int width = 640, height = 400;
  std::vector<std::uint8_t> greys;
  std::vector<std::uint16_t> checks;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      greys.push_back(x < width / 2 ? 40 : 200);
      // A checkerboard of 0 and 200 puts eight of each in a 4 x 4 block, so each block must
      // average to exactly 100. Keeping one pixel in four instead of averaging would give 0 or
      // 200.
      checks.push_back((x + y) % 2 == 0 ? 0 : 200);
    }
  }
  test::TempDir folder;
  folder.write("big.jpg", test::jpeg_bytes(width, height, 1, greys, 90));
  test::write_png(folder / "big.png", width, height, {PNG_COLOR_TYPE_GRAY, 8}, checks);
  // The callback receives the picture's size and answers with the smallest scale that still
  // serves. A quarter allows blocks of 4, so 640 x 400 becomes 160 x 100.
  const tool::LeastScale a_quarter = [](int, int) { return 0.25; };
  const tool::Picture jpeg = tool::read_picture(folder / "big.jpg", a_quarter);
  EXPECT_EQ(jpeg.width, 160);
  EXPECT_EQ(jpeg.height, 100);
  EXPECT_EQ(jpeg.file_width, width);
  // Column 20 averages the stored columns 80 to 83, and column 140 the columns 560 to 563. The
  // edge at 320 lies on a block boundary, so no block mixes the two greys.
  EXPECT_NEAR(grey_at(jpeg, 20, 50), 40, 4);
  EXPECT_NEAR(grey_at(jpeg, 140, 50), 200, 4);
  EXPECT_EQ(jpeg.steps, (std::vector<std::string>{
                            "averaged down 4 times while reading, to 160 x 100, which is all the screen needs"}));
  const tool::Picture png = tool::read_picture(folder / "big.png", a_quarter);
  EXPECT_EQ(png.width, 160);
  EXPECT_EQ(png.height, 100);
  // ASSERT stops at the first wrong pixel; with EXPECT a fault could print up to 16,000 failures.
  for (RgbPixel pixel : png.pixels) ASSERT_EQ(pixel, grey(100)) << "a checkerboard averages to its mean";
}

TEST(ColourPath, LeavesOutAProfileItCannotUseAndSaysWhy) {
  struct Case {
    const char* name;
    tool::SampleLayout layout;
    std::vector<std::uint8_t> profile;
    const char* note;
  };
  // These bytes form no profile at all. The other two rows use a sound RGB profile on samples of
  // another kind, so being damaged and not fitting are told apart by their notes.
  const std::vector<std::uint8_t> garbage(200, 0x5A);
  const Case cases[] = {
      {"damaged", tool::SampleLayout::Rgb, garbage, "its colour profile is damaged and was left out"},
      {"RGB profile, grey samples", tool::SampleLayout::Grey, test::linear_rgb_profile(),
       "its colour profile is for RGB, not this picture's colours, and was left out"},
      {"RGB profile, CMYK samples", tool::SampleLayout::Cmyk, test::linear_rgb_profile(),
       "its colour profile is for RGB, not this picture's colours, and was left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An unusable profile must not throw. The path is still built and explains itself in its note,
    // so the picture can be converted without the profile.
    tool::ColourPath path(c.layout, c.profile);
    EXPECT_EQ(path.note(), c.note);
    // Four bytes are enough for one pixel of the widest layout; RGB takes the first three and grey
    // the first.
    const std::uint8_t samples[4] = {64, 64, 64, 0};
    RgbPixel out = 0;
    path.to_srgb(samples, 1, &out);
    // Inks count upwards here, with 0 for none, so 64 of each colour and no black leaves 255 - 64
    // = 191. Grey and RGB samples pass through as 64.
    EXPECT_EQ(out, c.layout == tool::SampleLayout::Cmyk ? pack_rgb(191, 191, 191) : grey(64)) << "taken as it is";
  }
}

}  // namespace
}  // namespace relief

namespace relief {
namespace {

// 4 x 2 pixels of three colours and a transparent one, the same in every format.
const std::vector<test::PngColour> kFourColours = {{200, 40, 90}, {30, 180, 60}, {20, 60, 220}, {0, 0, 0}};
// The second row is the first one reversed, so a reader that swaps the rows or mirrors the columns
// gives a different picture. Index 3 is the transparent entry and comes once in each row.
const std::vector<std::uint8_t> kFourIndices = {0, 1, 2, 3, 3, 2, 1, 0};

std::vector<std::uint8_t> four_colours_rgba() {
  std::vector<std::uint8_t> rgba;
  for (std::uint8_t index : kFourIndices) {
    const test::PngColour& c = kFourColours[index];
    // The cast is needed because the choice between 0 and 255 is an int, and a braced list does
    // not allow it to narrow to a byte.
    rgba.insert(rgba.end(), {c.red, c.green, c.blue, static_cast<std::uint8_t>(index == 3 ? 0 : 255)});
  }
  return rgba;
}

// A second frame of other colours, which no reader may show.
std::vector<std::uint8_t> other_frame_rgba() { return std::vector<std::uint8_t>(4 * 2 * 4, 255); }

struct FormatCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  // This text must equal the picture's format, and it must also appear in what the tool prints
  // when it reads the same bytes from standard input.
  const char* format;
};

std::vector<FormatCase> format_cases() {
  // Eight pixels of palette index 1, which is the green entry, make the second GIF frame. It
  // differs from the first frame at six of eight places, so showing the wrong frame would be
  // noticed.
  const std::vector<std::uint8_t> white(8, 1);
  return {
      {"still.gif", test::gif_bytes(4, 2, kFourColours, {kFourIndices}, 3), "GIF"},
      {"interlaced.gif", test::gif_bytes(4, 2, kFourColours, {kFourIndices}, 3, true), "GIF"},
      {"animated.gif", test::gif_bytes(4, 2, kFourColours, {kFourIndices, white}, 3), "GIF"},
      {"still.webp", test::webp_bytes(4, 2, {four_colours_rgba()}), "WebP"},
      {"animated.webp", test::webp_bytes(4, 2, {four_colours_rgba(), other_frame_rgba()}), "WebP animation"},
  };
}

TEST(PictureReader, GifAndWebpGiveTheirFirstFrameWithItsTransparency) {
  test::TempDir folder;
  for (const FormatCase& c : format_cases()) {
    SCOPED_TRACE(c.name);
    folder.write(c.name, c.bytes);
    const tool::Picture picture = tool::read_picture(folder / c.name);
    EXPECT_EQ(picture.format, c.format);
    ASSERT_EQ(picture.width, 4);
    ASSERT_EQ(picture.height, 2);
    // The alpha values are indexed right below, so a picture without them has to end the test
    // here.
    ASSERT_TRUE(picture.has_alpha());
    for (std::size_t i = 0; i < kFourIndices.size(); ++i) {
      const test::PngColour& c4 = kFourColours[kFourIndices[i]];
      const bool clear = kFourIndices[i] == 3;
      EXPECT_EQ(picture.alpha[i], clear ? 0 : 255) << "pixel " << i;
      // A transparent pixel must be black in the colour data as well, as its colour has already
      // been laid over black.
      EXPECT_EQ(picture.pixels[i], clear ? pack_rgb(0, 0, 0) : pack_rgb(c4.red, c4.green, c4.blue)) << "pixel " << i;
    }
  }
}

TEST(PictureReader, StandardInputIsReadAsAStreamWhateverTheFormat) {
  test::TempDir folder;
  std::vector<FormatCase> cases = format_cases();
  // With a PNG and a JPEG added to the GIF and WebP files, each format the reader takes goes
  // through the pipe.
  cases.push_back({"noise.png", noisy_png(folder), "PNG"});
  std::vector<std::uint8_t> samples(64 * 64 * 3);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 7);
  cases.push_back({"photo.jpg", test::jpeg_bytes(64, 64, 3, samples, 90), "JPEG"});
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    folder.write(c.name, c.bytes);
    // Through a pipe, which cannot be rewound, as `-` and as /dev/stdin.
    for (const std::string name : {"-", "/dev/stdin"}) {
      int pipe_ends[2];
      // O_CLOEXEC keeps the child from inheriting the pipe's write end. Holding a copy of it, the
      // child would wait for an end of input that could not come.
      ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
      test::ChildSetup setup;
      setup.stdin_fd = pipe_ends[0];
      // The bytes are sent while the child runs, because a pipe holds a limited amount and writing
      // a larger file with nobody reading would block. Closing the write end afterwards is what
      // tells the child that the input is complete.
      setup.while_running = [&](pid_t) {
        const std::vector<std::uint8_t>& bytes = c.bytes;
        ASSERT_EQ(write(pipe_ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(pipe_ends[1]);
      };
      const test::ChildResult run =
          test::run_tool({"convert", name, "--out-dir", folder.path().string(), "--force"}, folder.path(), setup);
      // The parent's copy of the read end is closed once the child is done, so the loop does not
      // gather open descriptors.
      close(pipe_ends[0]);
      EXPECT_EQ(run.exit_code, 0) << run.err;
      // The name `-` is reported as "standard input", while /dev/stdin is reported as it was
      // given.
      const std::string read = "read " + std::string(name == "-" ? "standard input" : name) + ": ";
      // Searching backwards from position 0 can match nowhere but at the start, so this asks
      // whether the output begins with the text.
      EXPECT_EQ(run.err.rfind(read, 0), 0u) << run.err;
      EXPECT_NE(run.err.find(c.format), std::string::npos) << run.err;
    }
  }
}

TEST(PictureReader, RefusesWhatIsNotARegularFileWithoutWaiting) {
  test::TempDir folder;
  ASSERT_EQ(mkfifo((folder / "fifo.png").c_str(), 0600), 0);
  // No writer ever comes: opening it plainly would wait for one for ever.
  expect_refused(folder / "fifo.png", "is a FIFO, not a picture file; give a file, or - to read standard input");
  expect_refused(folder.path(), "is a folder, not a picture file");
  // This device never ends, so the refusal has to come from the kind of file and not from reading
  // its contents.
  expect_refused("/dev/zero", "is a device, not a picture file");
}

TEST(PictureReader, NamesOtherFormatsAndTheCommandThatConvertsThem) {
  test::TempDir folder;
  const auto bytes = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
  using namespace std::string_view_literals;
  // The sv suffix keeps the length of the literal. Built from a plain character pointer, the text
  // would end at the first zero byte, after "II*".
  folder.write("scan.tiff", bytes("II*\0\x08\0\0\0\0\0\0\0\0\0\0\0"sv));
  // The literal is split after \x18 because f is a hexadecimal digit, and "\x18f" would be read as
  // one escape. The 0x18 is the size of the box, 24 bytes: size, type, brand, version and two
  // compatible brands of 4 bytes each.
  folder.write("photo.heic", bytes("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic"sv));
  folder.write("odd.dat", bytes("nothing anyone knows of"sv));
  // The suggested command reads the file at its full path but names its output without the folder,
  // as scan.png.
  expect_refused(folder / "scan.tiff", "is a TIFF picture, which the converter does not read; ImageMagick makes a "
                                       "PNG of it that the converter reads: convert '" +
                                           (folder / "scan.tiff").string() + "' 'scan.png'");
  expect_refused(folder / "photo.heic", "is a HEIC picture");
  expect_refused(folder / "odd.dat", "is not a PNG, JPEG, GIF or WebP picture; ImageMagick makes a PNG");
}

}  // namespace
}  // namespace relief

namespace relief {
namespace {

// A chunk is a length, a four-letter type, the data and a CRC. The type must have at least four
// characters, because exactly four are copied. Both numbers are written with the highest byte
// first, so a length of 300 becomes 0, 0, 1, 44.
std::vector<std::uint8_t> png_chunk(const char* type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> chunk;
  const auto size = static_cast<std::uint32_t>(data.size());
  for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<std::uint8_t>(size >> shift));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  // The CRC covers the type and the data but not the length, hence the 4 bytes skipped at the
  // front.
  const auto crc = static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
  for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
  return chunk;
}

// The picture with `count` zTXt chunks after its header, each inflating to `inflated` bytes.
std::vector<std::uint8_t> with_text_bomb(const std::vector<std::uint8_t>& png, int count, std::size_t inflated) {
  const std::vector<std::uint8_t> zeros(inflated, 0);
  std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(zeros.size())));
  // On the way in this is the room in the buffer, and compress2 replaces it with the number of
  // bytes used. Just that many are copied below, not the whole worst-case buffer.
  uLongf packed_size = packed.size();
  compress2(packed.data(), &packed_size, zeros.data(), static_cast<uLong>(zeros.size()), 9);
  // A zTXt chunk starts with its keyword, a zero that ends it, and a zero for the deflate method.
  // The compressed text follows directly.
  std::vector<std::uint8_t> text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  text.insert(text.end(), packed.begin(), packed.begin() + static_cast<long>(packed_size));
  const std::vector<std::uint8_t> chunk = png_chunk("zTXt", text);
  // IHDR takes 25 bytes: 4 of length, 4 of type, 13 of data and 4 of CRC. It has to stay the first
  // chunk, so the text goes in right behind it.
  constexpr std::size_t kAfterHeader = 8 + 25;  // the signature and IHDR
  std::vector<std::uint8_t> bomb(png.begin(), png.begin() + kAfterHeader);
  for (int i = 0; i < count; ++i) bomb.insert(bomb.end(), chunk.begin(), chunk.end());
  bomb.insert(bomb.end(), png.begin() + kAfterHeader, png.end());
  return bomb;
}

TEST(PictureReader, APngTextBombIsPassedOverUninflated) {
  test::TempDir folder;
  // 8 GB of text in an 8 MB file: inflating it took a minute and 7.6 GB.
  folder.write("bomb.png", with_text_bomb(noisy_png(folder), 1000, 8 * 1024 * 1024));
  // The read happens in a child process, so that the limit on processor time applies to it and not
  // to the test program.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Far more than passing over 8 MB takes, far less than inflating 8 GB.
    const rlimit cpu{5, 5};
    setrlimit(RLIMIT_CPU, &cpu);
    const tool::Picture picture = tool::read_picture(folder / "bomb.png");
    // Leaving with _exit keeps the child from returning into the test runner, where it would carry
    // on with the remaining tests. The result travels in the exit code.
    _exit(picture.width == 48 && picture.height == 48 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child that uses up its 5 seconds of processor time is killed by a signal and has no exit
  // code, so this is checked before the code is read.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace relief
