// The terminal's picture: where the 4:3 block of cells goes in a terminal of
// any size, symbols fitted only where cells changed yet the same as libchafa
// fitting the whole picture, sixels whose every pixel is its nearest source
// pixel in the DAC's own colour, kitty's and iTerm's images at the picture's
// own size, and colours and characters the terminal can show.
#include "platform/hosts/terminal/terminal_picture.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "platform/hosts/terminal/sixel_image.h"
#include "platform/hosts/terminal/symbol_cells.h"
#include "platform/hosts/terminal/terminal_images.h"
#include "tests/support/sample_folder.h"

namespace relief {
namespace {

constexpr std::size_t kLogoHeader = 7;

// The sample logo in its palette, as the fade's hold shows it.
DisplayFrame sample_frame() {
  DisplayFrame frame;
  const std::vector<std::uint8_t> logo = test::sample_file("logo.bin");
  const std::vector<std::uint8_t> palette = test::sample_file("logo.pal");
  std::copy_n(logo.begin() + kLogoHeader, kScreenBytes, frame.pixels.begin());
  for (std::size_t i = 0; i < kPaletteBytes; ++i) {
    frame.colours[i] = static_cast<std::uint8_t>((palette[i] & 63) * 255 / 63);
  }
  return frame;
}

// The same picture in a palette a step of a fade darker, and with a light's
// worth of pixels changed: what comes between two of the intro's pictures.
DisplayFrame darker(DisplayFrame frame) {
  for (std::uint8_t& level : frame.colours) level = static_cast<std::uint8_t>(level * 7 / 8);
  return frame;
}
DisplayFrame lit(DisplayFrame frame, int centre_x) {
  for (int y = 60; y < 140; ++y) {
    for (int x = centre_x - 40; x < centre_x + 40; ++x) {
      frame.pixels[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<std::uint8_t>(255 - (x + y) % 16);
    }
  }
  return frame;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TerminalTraits traits(ColourDepth colours, bool utf8 = true) {
  TerminalTraits traits;
  traits.colours = colours;
  traits.utf8 = utf8;
  return traits;
}

TEST(TerminalPicture, TheAreaIsTheLargestFourByThreeBlockThatFitsCentred) {
  struct Case {
    TerminalSize size;
    bool keep_bottom_row;
    CellArea area;
  };
  const Case cases[] = {
      // Cells twice as tall as wide when the terminal tells no pixels.
      {{80, 24, 0, 0}, false, {8, 0, 64, 24}},
      {{160, 50, 0, 0}, false, {13, 0, 133, 50}},
      {{80, 24, 0, 0}, true, {9, 0, 61, 23}},
      // A tall terminal: the width decides, the block sits in the middle.
      {{40, 40, 0, 0}, false, {0, 12, 40, 15}},
      // Square cells of 10 x 10 pixels: 4:3 in cells too.
      {{100, 30, 1000, 300}, false, {30, 0, 40, 30}},
      // Fewer pixels than cells (a cell of no pixels): as if it told none.
      {{80, 1000, 800, 500}, false, {0, 485, 80, 30}},
      {{80, 24, 40, 12}, false, {8, 0, 64, 24}},
      // The largest a terminal can say.
      {{65535, 65535, 65535, 65535}, false, {0, 8192, 65535, 49151}},
  };
  for (const Case& test_case : cases) {
    EXPECT_EQ(picture_area(test_case.size, test_case.keep_bottom_row), test_case.area)
        << test_case.size.columns << " x " << test_case.size.rows;
  }
}

TEST(TerminalPicture, AnyTerminalSizeGetsABoundedPictureInEveryProtocol) {
  const DisplayFrame frame = sample_frame();
  const TerminalSize sizes[] = {
      {80, 1000, 800, 500}, {1000, 1000, 0, 0}, {65535, 65535, 65535, 65535}, {2000, 1000, 20000, 20000},
      {40, 12, 65535, 65535}, {65535, 12, 65535, 1},
  };
  for (const TerminalProtocol protocol :
       {TerminalProtocol::Symbols, TerminalProtocol::Sixels, TerminalProtocol::Kitty, TerminalProtocol::Iterm}) {
    TerminalPicture picture(protocol, traits(ColourDepth::Direct));
    for (const TerminalSize& size : sizes) {
      const CellArea area = picture.area(size);
      EXPECT_LE(area.column + area.columns, size.columns);
      EXPECT_LE(area.row + area.rows, size.rows);
      const std::string bytes = picture.update(frame, size);
      // A few megabytes at most, however large the terminal says it is.
      EXPECT_LT(bytes.size(), 40'000'000U) << protocol_name(protocol) << " " << size.columns << " x " << size.rows;
    }
  }
}

TEST(TerminalPicture, SymbolsAreTheCellsLibchafaFitsFromTheWholeScaledPicture) {
  const DisplayFrame first = sample_frame();
  // The same cells after a changed light, a darker palette, and back: cells
  // kept, cells fitted again, one-coloured cells of colours seen before.
  const DisplayFrame frames[] = {first, lit(first, 100), lit(first, 220), darker(lit(first, 220)), first};
  struct Case {
    ColourDepth colours;
    bool utf8;
    int columns;
    int rows;
  };
  const Case cases[] = {
      {ColourDepth::Direct, true, 133, 50}, {ColourDepth::Direct, true, 61, 23},
      {ColourDepth::Indexed256, true, 133, 50}, {ColourDepth::Indexed16, true, 80, 30},
      {ColourDepth::None, true, 80, 30}, {ColourDepth::Direct, false, 97, 37},
  };
  for (const Case& test_case : cases) {
    SymbolCells cells(test_case.colours, test_case.utf8);
    for (std::size_t i = 0; i < std::size(frames); ++i) {
      const std::vector<SymbolCell> drawn = cells.draw(frames[i], test_case.columns, test_case.rows);
      const std::vector<SymbolCell> whole = cells.draw_whole(frames[i], test_case.columns, test_case.rows);
      ASSERT_EQ(drawn.size(), whole.size());
      std::size_t differ = 0;
      for (std::size_t k = 0; k < drawn.size(); ++k) differ += drawn[k] == whole[k] ? 0U : 1U;
      EXPECT_EQ(differ, 0U) << "frame " << i << " at " << test_case.columns << " x " << test_case.rows << ", colours "
                            << static_cast<int>(test_case.colours) << ", UTF-8 " << test_case.utf8;
    }
  }
}

TEST(TerminalPicture, AnUnchangedFrameSendsNothingAndAChangedPixelOnlyItsRow) {
  TerminalPicture picture(TerminalProtocol::Symbols, traits(ColourDepth::Direct));
  ASSERT_EQ(picture.protocol(), TerminalProtocol::Symbols);
  const TerminalSize size{80, 24, 0, 0};
  DisplayFrame frame;
  frame.colours[3 * 1 + 0] = 255;  // colour 1 is red
  const std::string first = picture.update(frame, size);
  // All 24 rows drawn, each from its own place.
  EXPECT_GE(count(first, "H"), 24U);
  EXPECT_EQ(picture.update(frame, size), "");

  // A red block of 20 x 25 pixels in the middle changes a few cells of four
  // or five rows (a row of cells is 8 1/3 pixels tall).
  for (int y = 100; y < 125; ++y) std::fill_n(frame.pixels.begin() + y * kScreenWidth + 160, 20, 1);
  const std::string change = picture.update(frame, size);
  EXPECT_FALSE(change.empty());
  EXPECT_LE(count(change, "H"), 5U) << "one cursor move per changed row";
  EXPECT_NE(change.find("255;0;0"), std::string::npos) << "drawn in red";

  // After the screen was cleared, all of it again.
  picture.forget();
  const std::string whole = picture.update(frame, size);
  EXPECT_GE(count(whole, "H"), 24U);
  EXPECT_LT(change.size() * 5, whole.size());
  // A new size clears and draws everything.
  const std::string resized = picture.update(frame, {120, 40, 0, 0});
  EXPECT_NE(resized.find("\x1b[2J"), std::string::npos);
  EXPECT_GE(count(resized, "H"), 40U);
}

TEST(TerminalPicture, ColoursAndCharactersAreOnlyWhatTheTerminalCanShow) {
  const DisplayFrame frame = lit(sample_frame(), 160);
  // The colour sequences each sends (38 and 48 with 2 or 5 after, 30 to 47, 90 to 107).
  const auto colour_kinds = [](const std::string& bytes) {
    std::set<std::string> kinds;
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 1)) {
      const std::size_t end = bytes.find_first_of("mH", at);
      if (end == std::string::npos || bytes[end] != 'm') continue;
      std::istringstream codes(bytes.substr(at + 2, end - at - 2));
      for (std::string code; std::getline(codes, code, ';');) {
        const int n = std::stoi(code);
        if (n == 38 || n == 48) {
          std::getline(codes, code, ';');
          kinds.insert(code == "2" ? "direct" : "256");
          if (code == "2") std::getline(codes, code, ';'), std::getline(codes, code, ';');
          std::getline(codes, code, ';');
        } else if ((n >= 30 && n <= 47) || (n >= 90 && n <= 107)) {
          kinds.insert("16");
        }
      }
    }
    return kinds;
  };
  const std::pair<ColourDepth, std::set<std::string>> cases[] = {
      {ColourDepth::Direct, {"direct"}},
      {ColourDepth::Indexed256, {"256"}},
      {ColourDepth::Indexed16, {"16"}},
      {ColourDepth::None, {}},
  };
  for (const auto& [colours, kinds] : cases) {
    TerminalPicture picture(TerminalProtocol::Symbols, traits(colours));
    EXPECT_EQ(colour_kinds(picture.update(frame, {160, 50, 0, 0})), kinds) << static_cast<int>(colours);
  }
  TerminalPicture plain(TerminalProtocol::Symbols, traits(ColourDepth::Direct, false));
  const std::string ascii = plain.update(frame, {160, 50, 0, 0});
  EXPECT_TRUE(std::all_of(ascii.begin(), ascii.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      << "a locale that is not UTF-8 gets no blocks";
}

// Sixels read back into the colour registers they name, pixel by pixel.
struct SixelPicture {
  int width = 0;
  int height = 0;
  std::map<int, std::array<int, 3>> registers;
  std::vector<int> pixels;  // -1 where no sixel set it
};

SixelPicture decode_sixels(const std::string& sixels) {
  SixelPicture picture;
  std::size_t at = sixels.find('q');
  EXPECT_EQ(sixels.compare(0, 2, "\x1bP"), 0);
  EXPECT_EQ(sixels.compare(sixels.size() - 2, 2, "\x1b\\"), 0);
  ++at;
  const auto number = [&] {
    int value = 0;
    while (at < sixels.size() && std::isdigit(static_cast<unsigned char>(sixels[at]))) value = value * 10 + (sixels[at++] - '0');
    return value;
  };
  EXPECT_EQ(sixels[at], '"');
  ++at;
  number(), ++at, number(), ++at;
  picture.width = number();
  ++at;
  picture.height = number();
  picture.pixels.assign(static_cast<std::size_t>(picture.width * picture.height), -1);
  int colour = 0, x = 0, band = 0;
  while (at < sixels.size() - 2) {
    const char c = sixels[at];
    if (c == '#') {
      ++at;
      colour = number();
      if (sixels[at] == ';') {
        ++at;
        EXPECT_EQ(number(), 2) << "RGB";
        std::array<int, 3> rgb{};
        for (int& channel : rgb) ++at, channel = number();
        picture.registers[colour] = rgb;
      }
    } else if (c == '$') {
      x = 0, ++at;
    } else if (c == '-') {
      x = 0, ++band, ++at;
    } else {
      int repeat = 1;
      if (c == '!') ++at, repeat = number();
      const int bits = sixels[at++] - '?';
      EXPECT_TRUE(bits >= 0 && bits < 64) << "at " << at;
      for (int k = 0; k < repeat; ++k, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          if ((bits >> bit & 1) == 0) continue;
          const int y = band * 6 + bit;
          EXPECT_TRUE(x < picture.width && y < picture.height) << x << ", " << y;
          if (x >= picture.width || y >= picture.height) continue;
          int& pixel = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
          EXPECT_EQ(pixel, -1) << "each pixel set once: " << x << ", " << y;
          pixel = colour;
        }
      }
    }
  }
  return picture;
}

TEST(TerminalPicture, EverySixelPixelIsItsNearestSourcePixelInTheDacsColour) {
  const DisplayFrame frame = lit(sample_frame(), 200);
  // Text rows of 20 and 17 pixels (none a multiple of six), and a picture smaller than the source.
  for (const auto& [width, height] : {std::pair{1330, 1000}, std::pair{977, 731}, std::pair{301, 187}}) {
    const SixelPicture picture = decode_sixels(sixel_image(frame, width, height));
    ASSERT_EQ(picture.width, width);
    ASSERT_EQ(picture.height, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      // The source row under the centre of output row y: never a neighbour's.
      const int source_y = static_cast<int>((2 * y + 1) * kScreenHeight / (2 * height));
      for (int x = 0; x < width; ++x) {
        const int source_x = static_cast<int>((2 * x + 1) * kScreenWidth / (2 * width));
        wrong += picture.pixels[static_cast<std::size_t>(y * width + x)] ==
                         frame.pixels[static_cast<std::size_t>(source_y * kScreenWidth + source_x)]
                     ? 0
                     : 1;
      }
    }
    EXPECT_EQ(wrong, 0) << width << " x " << height;
    for (const auto& [colour, rgb] : picture.registers) {
      for (std::size_t channel = 0; channel < 3; ++channel) {
        // Percent, back to 8 bits as the terminal takes it: the DAC's level within rounding.
        const int level = (rgb[channel] * 255 + 50) / 100;
        EXPECT_LE(std::abs(level - frame.colours[static_cast<std::size_t>(colour) * 3 + channel]), 2) << colour;
      }
    }
  }
}

std::string from_base64(const std::string& text) {
  gsize size = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &size);
  std::string out(reinterpret_cast<const char*>(bytes), size);
  g_free(bytes);
  return out;
}

std::string inflated(const std::string& bytes, std::size_t size) {
  std::string out(size, '\0');
  uLongf length = static_cast<uLongf>(size);
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(bytes.data()),
                       static_cast<uLong>(bytes.size())),
            Z_OK);
  out.resize(length);
  return out;
}

// 160 x 50 cells of 10 x 20 pixels: a 4:3 area of 131 x 49 cells above the bottom row.
constexpr TerminalSize kKnownCells{160, 50, 1600, 1000};

TEST(TerminalPicture, KittyGetsOneImageAtTwiceThePicturesSizeCompressedAndPlacedInCells) {
  const DisplayFrame frame = sample_frame();
  TerminalPicture picture(TerminalProtocol::Kitty, traits(ColourDepth::Direct));
  const CellArea area = picture.area(kKnownCells);
  EXPECT_EQ(area, (CellArea{14, 0, 131, 49}));
  const std::string bytes = picture.update(frame, kKnownCells);
  // Its place, then image 1's one placement, replaced in place by the next picture.
  ASSERT_EQ(bytes.rfind("\x1b[1;15H", 0), 0U) << bytes.substr(0, 16);
  EXPECT_NE(bytes.find("\x1b_Ga=T,f=24,o=z,i=1,p=1,q=2,C=1,s=640,v=400,c=131,r=49,m=1;"), std::string::npos);
  EXPECT_EQ(bytes.find("a=d"), std::string::npos) << "no image deleted between pictures";
  // Its data in pieces of at most 4096, the last one m=0, inflating to the picture at 2 x 2 a pixel.
  std::string data;
  for (std::size_t at = bytes.find("\x1b_G"); at != std::string::npos; at = bytes.find("\x1b_G", at + 1)) {
    const std::size_t start = bytes.find(';', at) + 1;
    const std::size_t end = bytes.find("\x1b\\", start);
    EXPECT_LE(end - start, 4096U);
    data += bytes.substr(start, end - start);
  }
  EXPECT_NE(bytes.find("\x1b_Gm=0;"), std::string::npos);
  EXPECT_EQ(inflated(from_base64(data), 640 * 400 * 3), scaled_rgb(frame, 2));
  // The sample's picture in well under the 43 kB that 280 pictures in 12 MB allow.
  EXPECT_LT(bytes.size(), 43'000U);
  EXPECT_EQ(picture.update(frame, kKnownCells), "");
}

TEST(TerminalPicture, ItermGetsAnIndexedPngStretchedOverTheAreasCells) {
  const DisplayFrame frame = sample_frame();
  TerminalPicture picture(TerminalProtocol::Iterm, traits(ColourDepth::Direct));
  const std::string bytes = picture.update(frame, kKnownCells);
  const std::string head = "\x1b[1;15H\x1b]1337;File=inline=1;size=";
  ASSERT_EQ(bytes.rfind(head, 0), 0U);
  const std::size_t colon = bytes.find(':');
  EXPECT_NE(bytes.substr(0, colon).find(";width=131;height=49;preserveAspectRatio=0"), std::string::npos);
  ASSERT_EQ(bytes.back(), '\a');
  const std::string png = from_base64(bytes.substr(colon + 1, bytes.size() - colon - 2));
  EXPECT_EQ(std::to_string(png.size()), bytes.substr(head.size(), bytes.find(';', head.size()) - head.size()));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_memory(&image, png.data(), png.size()), 0);
  EXPECT_EQ(image.width, 640U);
  EXPECT_EQ(image.height, 400U);
  EXPECT_NE(image.format & PNG_FORMAT_FLAG_COLORMAP, 0U);
  image.format = PNG_FORMAT_RGB;
  std::string rgb(PNG_IMAGE_SIZE(image), '\0');
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  EXPECT_EQ(rgb, scaled_rgb(frame, 2));
  EXPECT_LT(bytes.size(), 43'000U);
}

}  // namespace
}  // namespace relief
