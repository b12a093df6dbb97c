// Reading pictures: every PNG colour type and bit depth, JPEG, and the files
// that must be refused with a clear message.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>

#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"
#include "tools/cli/tool_support.h"
#include "tools/image/picture_reader.h"

namespace relief {
namespace {

using tool::pack_rgb;
using tool::RgbPixel;

RgbPixel grey(std::uint8_t value) { return pack_rgb(value, value, value); }

struct PngCase {
  const char* name;
  test::PngLayout layout;
  int width, height;
  std::vector<std::uint16_t> samples;
  std::vector<RgbPixel> expected;
  std::vector<test::PngColour> palette = {};
  std::vector<std::uint8_t> palette_alpha = {};
};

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

TEST(PictureReader, ReadsEveryPngColourTypeAndBitDepth) {
  test::TempDir folder;
  for (const PngCase& c : png_cases()) {
    const auto path = folder / "picture.png";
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
  for (int i = 0; i < size * size; ++i) {
    const auto r = static_cast<std::uint8_t>(i), g = static_cast<std::uint8_t>(3 * i),
               b = static_cast<std::uint8_t>(255 - i);
    samples.insert(samples.end(), {r, g, b});
    expected.push_back(pack_rgb(r, g, b));
  }
  test::write_png(folder / "interlaced.png", size, size, {PNG_COLOR_TYPE_RGB, 8, true}, samples);
  EXPECT_EQ(tool::read_picture(folder / "interlaced.png").pixels, expected);
}

TEST(PictureReader, ReadsColourAndGreyJpegs) {
  test::TempDir folder;
  // Flat 16 x 16 halves, so the JPEG's own error stays small.
  std::vector<std::uint8_t> colour;
  std::vector<std::uint8_t> greys;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 32; ++x) {
      colour.insert(colour.end(), x < 16 ? std::initializer_list<std::uint8_t>{200, 60, 30}
                                         : std::initializer_list<std::uint8_t>{20, 90, 220});
      greys.push_back(x < 16 ? 40 : 210);
    }
  }
  const auto near = [](RgbPixel got, RgbPixel want) {
    const auto close = [](int a, int b) { return std::abs(a - b) <= 6; };
    return close(tool::red_of(got), tool::red_of(want)) && close(tool::green_of(got), tool::green_of(want)) &&
           close(tool::blue_of(got), tool::blue_of(want));
  };
  folder.write("colour.jpg", test::jpeg_bytes(32, 16, 3, colour, 95));
  folder.write("grey.jpg", test::jpeg_bytes(32, 16, 1, greys, 95));
  const tool::Picture in_colour = tool::read_picture(folder / "colour.jpg");
  const tool::Picture in_grey = tool::read_picture(folder / "grey.jpg");
  ASSERT_EQ(in_colour.width, 32);
  ASSERT_EQ(in_colour.height, 16);
  EXPECT_EQ(in_colour.format, "JPEG");
  EXPECT_TRUE(near(in_colour.at(4, 8), pack_rgb(200, 60, 30))) << std::hex << in_colour.at(4, 8);
  EXPECT_TRUE(near(in_colour.at(27, 8), pack_rgb(20, 90, 220))) << std::hex << in_colour.at(27, 8);
  EXPECT_EQ(in_grey.at(4, 8), grey(tool::red_of(in_grey.at(4, 8)))) << "grey stays grey";
  EXPECT_TRUE(near(in_grey.at(4, 8), grey(40)));
  EXPECT_TRUE(near(in_grey.at(27, 8), grey(210)));
}

// A 48 x 48 PNG of noise, so that its pixel data spans many bytes.
std::vector<std::uint8_t> noisy_png(const test::TempDir& folder) {
  std::vector<std::uint16_t> samples;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 48 * 48 * 3; ++i) {
    seed = seed * 1103515245 + 12345;
    samples.push_back(static_cast<std::uint16_t>((seed >> 16) & 0xFF));
  }
  test::write_png(folder / "noise.png", 48, 48, {PNG_COLOR_TYPE_RGB, 8}, samples);
  return folder.read("noise.png");
}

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
  expect_refused(folder / "notes.png", "'" + (folder / "notes.png").string() + "' is not a PNG or JPEG picture");
  expect_refused(folder / "empty.png", "is not a PNG or JPEG picture");
  expect_refused(folder / "missing.png",
                 "cannot open '" + (folder / "missing.png").string() + "': No such file or directory");
}

TEST(PictureReader, RefusesTruncatedAndDamagedPngs) {
  test::TempDir folder;
  const std::vector<std::uint8_t> whole = noisy_png(folder);
  // Cut in the signature's end, in IHDR, in the pixel data, and with IEND missing.
  for (std::size_t keep : {std::size_t{8}, std::size_t{20}, std::size_t{60}, whole.size() / 2, whole.size() - 12}) {
    folder.write("cut.png", std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(keep)));
    SCOPED_TRACE(keep);
    expect_refused(folder / "cut.png", "is a damaged or truncated PNG");
  }
  std::vector<std::uint8_t> damaged = whole;
  damaged[whole.size() / 2] ^= 0x55;  // inside the pixel data: its CRC no longer matches
  folder.write("damaged.png", damaged);
  expect_refused(folder / "damaged.png", "is a damaged or truncated PNG");
}

TEST(PictureReader, RefusesTruncatedJpegs) {
  test::TempDir folder;
  std::vector<std::uint8_t> samples(64 * 64 * 3);
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::uint8_t>(i * 7);
  const std::vector<std::uint8_t> whole = test::jpeg_bytes(64, 64, 3, samples, 90);
  for (std::size_t keep : {std::size_t{40}, whole.size() / 2, whole.size() - 2}) {
    folder.write("cut.jpg", std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(keep)));
    SCOPED_TRACE(keep);
    expect_refused(folder / "cut.jpg", "is a damaged or truncated JPEG");
  }
}

TEST(PictureReader, RefusesHugeDeclaredSizesBeforeAllocating) {
  test::TempDir folder;
  folder.write("huge.png", test::with_declared_size(noisy_png(folder), 100000, 100000));
  expect_refused(folder / "huge.png", "declares 100000 x 100000 pixels, more than the converter takes");
  std::vector<std::uint8_t> samples(16 * 16 * 3, 128);
  folder.write("huge.jpg", test::with_declared_size(test::jpeg_bytes(16, 16, 3, samples, 90), 60000, 60000));
  expect_refused(folder / "huge.jpg", "declares 60000 x 60000 pixels");
}

TEST(PictureReader, AProgressiveJpegOfTooManyScansIsRefusedBeforeItTakesLong) {
  test::TempDir folder;
  std::vector<std::uint8_t> greys(64 * 48);
  for (std::size_t i = 0; i < greys.size(); ++i) greys[i] = static_cast<std::uint8_t>((i * 37) ^ (i >> 3));
  folder.write("usual.jpg", test::progressive_jpeg_bytes(64, 48, greys, false));
  const tool::Picture usual = tool::read_picture(folder / "usual.jpg");
  EXPECT_EQ(usual.width, 64);
  EXPECT_EQ(usual.height, 48);
  folder.write("scans.jpg", test::progressive_jpeg_bytes(64, 48, greys, true));
  expect_refused(folder / "scans.jpg", "is a progressive JPEG of more than 100 scans, more than the converter takes");
}

TEST(PictureReader, SizeLimitsAreASideAndATotal) {
  struct Case {
    std::uint64_t width, height;
    bool accepted;
  };
  const Case cases[] = {{1, 1, true},       {16384, 1, true},    {16385, 1, false}, {1, 16385, false},
                        {6000, 6000, true}, {6400, 6400, false}, {0, 10, false},    {10, 0, false}};
  for (const Case& c : cases) {
    bool accepted = true;
    try {
      tool::check_picture_size("p.png", c.width, c.height);
    } catch (const tool::ToolError&) {
      accepted = false;
    }
    EXPECT_EQ(accepted, c.accepted) << c.width << " x " << c.height;
  }
}

}  // namespace
}  // namespace relief
