// What the picture readers and the page's maker share: the block shrink
// while reading, its factor, and the EXIF orientation (against libexif, which
// the tool read it with before).
#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "tests/support/picture_files.h"
#include "tests/support/temp_dir.h"
#include "tools/image/block_shrink.h"
#include "tools/image/orientation.h"
#include "tools/image/picture_reader.h"

namespace relief {
namespace {

using tool::BlockShrinker;
using tool::pack_rgb;
using tool::RgbPixel;

// A mean can be written as one number this way and still be checked in all three channels.
RgbPixel grey(std::uint8_t value) { return pack_rgb(value, value, value); }

// The shrinker is fed as a reader would feed it: one row at a time from the top, then finish for
// the result. The colours must hold width * height pixels. An empty alpha is passed on as a null
// pointer for each row, which stands for opaque.
tool::Picture shrunk(int width, int height, int factor, const std::vector<RgbPixel>& colours,
                     const std::vector<std::uint8_t>& alpha = {}) {
  BlockShrinker shrinker(width, height, factor);
  for (int y = 0; y < height; ++y) {
    const auto at = static_cast<std::size_t>(y * width);
    shrinker.add(&colours[at], alpha.empty() ? nullptr : &alpha[at]);
  }
  return shrinker.finish();
}

TEST(BlockShrink, AveragesWholeBlocksWithShortOnesAtTheRightAndBottom) {
  // 5 x 3 in blocks of 2: a column and a row of short blocks, and a corner of one pixel.
  const std::vector<RgbPixel> colours = {
      grey(0),  grey(10), grey(20), grey(30), grey(40),  //
      grey(2),  grey(12), grey(22), grey(32), grey(42),  //
      grey(99), grey(97), grey(50), grey(51), grey(7),
  };
  const tool::Picture picture = shrunk(5, 3, 2, colours);
  ASSERT_EQ(picture.width, 3);
  ASSERT_EQ(picture.height, 2);
  // The file's size is kept beside the shrunk one, so a caller can still tell how large the
  // picture was.
  EXPECT_EQ(picture.file_width, 5);
  EXPECT_EQ(picture.file_height, 3);
  // Means rounded half up: (0+10+2+12)/4 = 6, (20+30+22+32)/4 = 26, (40+42)/2 = 41, (99+97)/2 = 98, (50+51)/2 = 50.5.
  EXPECT_EQ(picture.pixels,
            (std::vector<RgbPixel>{grey(6), grey(26), grey(41), grey(98), grey(51), grey(7)}));
  EXPECT_FALSE(picture.has_alpha()) << "opaque rows make an opaque picture";
  ASSERT_EQ(picture.steps.size(), 1u);
  EXPECT_EQ(picture.steps[0], "averaged down 2 times while reading, to 3 x 2, which is all the screen needs");
}

TEST(BlockShrink, WeighsEachColourByItsAlphaOverBlack) {
  // Transparent red beside opaque blue, and half-transparent white beside itself.
  const std::vector<RgbPixel> colours = {pack_rgb(255, 0, 0), pack_rgb(0, 0, 255), pack_rgb(255, 255, 255),
                                         pack_rgb(255, 255, 255)};
  const std::vector<std::uint8_t> alpha = {0, 255, 128, 128};
  // The first block is one pixel of nothing and one of full blue: 255 / 2 is 127.5, rounded up to
  // 128, for the blue and for the alpha alike. Averaging the colours without their weights would
  // bring in the invisible red.
  const tool::Picture picture = shrunk(4, 1, 2, colours, alpha);
  EXPECT_EQ(picture.pixels, (std::vector<RgbPixel>{pack_rgb(0, 0, 128), grey(128)}));
  EXPECT_EQ(picture.alpha, (std::vector<std::uint8_t>{128, 128}));
  // Unshrunk, each colour is only composited over black, as the readers always did.
  const tool::Picture whole = shrunk(4, 1, 1, colours, alpha);
  EXPECT_EQ(whole.pixels, (std::vector<RgbPixel>{0, pack_rgb(0, 0, 255), grey(128), grey(128)}));
  EXPECT_EQ(whole.alpha, alpha);
  // A factor of 1 reports no step, as nothing was averaged.
  EXPECT_TRUE(whole.steps.empty());
}

TEST(BlockShrink, TheFactorIsTheLargestWholeOneThatKeepsTheLeastScale) {
  struct Case {
    double least;
    int factor;
  };
  // The factor f is the largest with 1 / f still at or above the least scale. For 0.3 that is 3,
  // as 1 / 4 would be too small, and 0.34 already needs 2. One third itself must give 3 and not
  // lose a step to rounding. Scales of 1 and more give 1, since nothing is ever enlarged here.
  const Case cases[] = {{0.25, 4}, {0.3, 3}, {1.0 / 3, 3}, {0.34, 2}, {0.5, 2}, {0.51, 1}, {1, 1}, {1.5, 1}, {0.01, 100}};
  for (const Case& c : cases) {
    const tool::LeastScale least = [&c](int, int) { return c.least; };
    EXPECT_EQ(tool::shrink_factor(least, 4000, 3000, tool::kUpright), c.factor) << c.least;
    EXPECT_EQ(tool::shrink_factor(least, 4000, 3000, tool::kUpright, tool::RowOrder::WholeAtOnce), 1)
        << "a picture that comes whole is kept whole";
  }
  // An empty callback means that no scale was asked for, so the picture keeps its size.
  EXPECT_EQ(tool::shrink_factor({}, 4000, 3000, tool::kUpright), 1);
  // The least scale is asked of the picture upright: a quarter turn swaps its sides.
  const tool::LeastScale wide_only = [](int width, int height) { return width > height ? 0.25 : 1.0; };
  for (tool::Orientation orientation = 1; orientation <= 8; ++orientation) {
    // Stored as 4000 x 3000, the picture is wide and may shrink by 4. A quarter turn makes it 3000
    // x 4000, for which the callback wants full scale, so the factor is 1.
    EXPECT_EQ(tool::shrink_factor(wide_only, 4000, 3000, orientation), tool::turns_a_quarter(orientation) ? 1 : 4)
        << orientation;
  }
}

// A photo-like JPEG: smooth colour with detail, so that a shrink that lost
// its place by a row or a column would show.
std::vector<std::uint8_t> photo_samples(int width, int height) {
  std::vector<std::uint8_t> samples;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      samples.push_back(static_cast<std::uint8_t>((x * 255) / width));
      samples.push_back(static_cast<std::uint8_t>((y * 255) / height));
      // The XOR pattern changes sharply from pixel to pixel, whereas the red and green ramps
      // change slowly. A shift by one row or column is therefore visible in the block means.
      samples.push_back(static_cast<std::uint8_t>(((x ^ y) * 37) & 0xFF));
    }
  }
  return samples;
}

TEST(BlockShrink, AJpegReadSmallIsItsFullDecodingShrunkInTheFilesOrientationThenTurned) {
  // 203 x 101: short blocks at the right and bottom of the stored picture,
  // which a turn puts on other sides.
  const int width = 203, height = 101;
  // A least scale of 0.3 gives blocks of 3. The width of 203 makes 67 full blocks and one of 2
  // columns, the height of 101 makes 33 and one of 2 rows, so the result is 68 x 34.
  const tool::LeastScale a_third = [](int, int) { return 0.3; };
  test::TempDir folder;
  for (const int orientation : {1, 3, 6, 8}) {
    SCOPED_TRACE(orientation);
    folder.write("photo.jpg", test::oriented_jpeg_bytes(width, height, 3, photo_samples(width, height), orientation));
    const tool::Picture small = tool::read_picture(folder / "photo.jpg", a_third);
    // What the page does with the browser's upright decoding: turned back to
    // the file's orientation, shrunk, made upright.
    tool::Picture whole = tool::read_picture(folder / "photo.jpg");
    // The full picture was made upright as it was read. Shrinking it in that state would put the
    // short blocks on the wrong sides, so the turn is undone first and applied again after the
    // shrink.
    tool::make_upright(whole, tool::undoing(orientation));
    // The helper steps through the pixels by the stored width, so the turn back must have restored
    // it.
    ASSERT_EQ(whole.width, width);
    tool::Picture expected = shrunk(width, height, 3, whole.pixels);
    tool::make_upright(expected, orientation);
    ASSERT_EQ(small.width, expected.width);
    ASSERT_EQ(small.height, expected.height);
    EXPECT_EQ(small.pixels, expected.pixels);
    EXPECT_EQ(small.file_width, width);
    // The step names the size before the turn, so it says 68 x 34 for orientations 6 and 8 too,
    // although the upright picture is 34 x 68.
    EXPECT_NE(small.steps.at(0).find("averaged down 3 times while reading, to 68 x 34"), std::string::npos)
        << small.steps[0];
  }
}

struct ExifDataUnref {
  // The unique_ptr below calls this on each way out of the function, which gives libexif's
  // reference back on the early returns as well.
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

// How the tool read the orientation before it had its own reader.
tool::Orientation libexif_orientation(const std::vector<std::uint8_t>& exif) {
  if (exif.empty()) return tool::kUpright;
  const std::unique_ptr<ExifData, ExifDataUnref> data(
      exif_data_new_from_data(exif.data(), static_cast<unsigned int>(exif.size())));
  if (!data) return tool::kUpright;
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  // One SHORT is demanded, yet an orientation stored as a LONG or a BYTE still gets through,
  // because libexif turns that entry into a SHORT while it loads the data.
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components != 1 || entry->size < 2) {
    return tool::kUpright;
  }
  const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
  return value >= 1 && value <= 8 ? value : tool::kUpright;
}

// One IFD0 entry: tag, type, count and the four bytes of its value.
struct Entry {
  // On disk an entry takes 12 bytes: 2 for the tag, 2 for the type, 4 for the count and 4 for the
  // value.
  std::uint16_t tag, type;
  std::uint32_t count;
  std::uint32_t value;  // a SHORT sits in the first two bytes
};

void put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes, bool little) {
  for (int i = 0; i < bytes; ++i) {
    // The shift picks which byte goes out next. For 0x0112 in two bytes, little-endian gives 12 01
    // and big-endian 01 12, in hexadecimal.
    const int shift = 8 * (little ? i : bytes - 1 - i);
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// The block is the Exif mark, a TIFF header and one IFD. Offsets count from the byte-order
// letters, not from the mark, so an IFD at 8 starts at byte 14 of the block. A large offset is
// written as given but padded to 64 bytes at most, so an offset of 4000 points past the end.
std::vector<std::uint8_t> exif_block(bool little, const std::vector<Entry>& entries, std::uint32_t ifd_at = 8,
                                     std::uint32_t declared_entries = 0xFFFFFFFF) {
  std::vector<std::uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
  block.insert(block.end(), little ? "II" : "MM", (little ? "II" : "MM") + 2);
  put(block, 42, 2, little);
  put(block, ifd_at, 4, little);
  while (block.size() < 6 + std::size_t{ifd_at} && block.size() < 64) block.push_back(0);
  // The value 0xFFFFFFFF stands for the true number of entries; any other is written as it is, so
  // that a test can claim more than there are.
  put(block, declared_entries == 0xFFFFFFFF ? static_cast<std::uint32_t>(entries.size()) : declared_entries, 2,
      little);
  for (const Entry& entry : entries) {
    put(block, entry.tag, 2, little);
    put(block, entry.type, 2, little);
    put(block, entry.count, 4, little);
    // Short values sit at the front of the four-byte field in both byte orders. In big-endian a
    // SHORT 6 is 00 06 00 00 while a LONG 6 is 00 00 00 06, so reading one as the other gives a
    // wrong number.
    if ((entry.type == 1 || entry.type == 6) && entry.count == 1) {
      put(block, entry.value, 1, little);
      put(block, 0, 3, little);
    } else if ((entry.type == 3 || entry.type == 8) && entry.count == 1) {
      put(block, entry.value, 2, little);
      put(block, 0, 2, little);
    } else {
      put(block, entry.value, 4, little);
    }
  }
  put(block, 0, 4, little);  // no next IFD
  return block;
}

TEST(ExifOrientation, ReadsTheTagAsLibexifDoesInEitherByteOrderAndRefusesWhatIsBroken) {
  constexpr std::uint16_t kOrientation = 0x0112, kShort = 3, kLong = 4;
  const Entry width_entry = {0x0100, kLong, 1, 4000};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> exif;
    tool::Orientation expected;
  };
  std::vector<Case> cases;
  for (const bool little : {true, false}) {
    for (std::uint32_t value = 0; value <= 9; ++value) {
      // Values 0 and 9 lie just outside the range of 1 to 8 and must fall back to 1, the upright
      // orientation.
      cases.push_back({little ? "II, alone" : "MM, alone", exif_block(little, {{kOrientation, kShort, 1, value}}),
                       value >= 1 && value <= 8 ? static_cast<int>(value) : 1});
    }
    cases.push_back({"after another tag", exif_block(little, {width_entry, {kOrientation, kShort, 1, 6}}), 6});
    cases.push_back({"IFD0 further on", exif_block(little, {{kOrientation, kShort, 1, 8}}, 20), 8});
    cases.push_back({"as a LONG", exif_block(little, {{kOrientation, kLong, 1, 6}}), 6});
    cases.push_back({"as a LONG out of range", exif_block(little, {{kOrientation, kLong, 1, 9}}), 1});
    cases.push_back({"as a BYTE", exif_block(little, {{kOrientation, 1, 1, 6}}), 6});
    cases.push_back({"as a signed SHORT", exif_block(little, {{kOrientation, 8, 1, 6}}), 6});
    cases.push_back({"as a signed LONG", exif_block(little, {{kOrientation, 9, 1, 3}}), 3});
    // As a signed SHORT 0xFFFA is -6, which must be refused and not taken for a large positive
    // number.
    cases.push_back({"as a negative SHORT", exif_block(little, {{kOrientation, 8, 1, 0xFFFA}}), 1});
    cases.push_back({"as a RATIONAL", exif_block(little, {{kOrientation, 5, 1, 6}}), 1});
    cases.push_back({"as text", exif_block(little, {{kOrientation, 2, 1, 6}}), 1});
    cases.push_back({"two values", exif_block(little, {{kOrientation, kShort, 2, 6}}), 1});
    cases.push_back({"more entries declared than there are", exif_block(little, {width_entry}, 8, 900), 1});
    cases.push_back({"IFD0 past the end", exif_block(little, {{kOrientation, kShort, 1, 6}}, 4000), 1});
    cases.push_back({"no tag", exif_block(little, {width_entry}), 1});
    std::vector<std::uint8_t> cut = exif_block(little, {width_entry, {kOrientation, kShort, 1, 6}});
    // The last 10 bytes are the 4 of the next-IFD offset and 6 of the tag's own entry: its value
    // and half of its count. The entry is declared but cannot be read whole.
    cut.resize(cut.size() - 10);
    cases.push_back({"cut inside the tag's entry", cut, 1});
  }
  const std::vector<std::uint8_t> sixth = exif_block(true, {{kOrientation, kShort, 1, 6}});
  // Dropping the first 6 bytes leaves a sound TIFF block without its mark, which must not be
  // accepted on its own.
  cases.push_back({"no Exif mark", std::vector<std::uint8_t>(sixth.begin() + 6, sixth.end()), 1});
  std::vector<std::uint8_t> wrong_order = sixth;
  wrong_order[6] = 'I';
  wrong_order[7] = 'M';
  cases.push_back({"neither byte order", wrong_order, 1});
  std::vector<std::uint8_t> not_42 = sixth;
  // Byte 8 is the low byte of the 42 in this little-endian block, right after the mark and the two
  // byte-order letters.
  not_42[8] = 43;
  cases.push_back({"not TIFF's 42", not_42, 1});
  cases.push_back({"empty", {}, 1});
  cases.push_back({"the mark alone", {'E', 'x', 'i', 'f', 0, 0}, 1});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tool::Orientation ours = tool::exif_orientation(c.exif);
    EXPECT_EQ(ours, c.expected);
    // The result is held against libexif as well as the written value, so a wrong expectation in
    // the table would also show.
    EXPECT_EQ(ours, libexif_orientation(c.exif));
  }
}

}  // namespace
}  // namespace relief
