// relief-tool info: what it says about a pair of logo files, checked against
// what the intro itself then does with them.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/child_process.h"
#include "tests/support/sample_folder.h"
#include "tests/support/test_pc.h"
#include "tools/logo/logo_inspection.h"

namespace relief {
namespace {

using Bytes = std::vector<std::uint8_t>;

// 64,000 is 250 times 256, so each of the 256 values occurs equally often, and the report can be
// held to "values 0 to 255 (256 different)".
Bytes pattern_picture() {
  Bytes picture(64000);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i % 256);
  return picture;
}

// Twelve bytes share a level, which makes four grey entries: entries 0 to 3 are 0 and entries 252
// to 255 are 63. The levels never fall and stay within 6 bits, so a case that wants a dip or a
// high level has to put it in.
Bytes grey_palette() {
  Bytes palette(768);
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<std::uint8_t>(i / 12);
  return palette;
}

// The vector comes by value, so the caller's bytes stay as they are for the other cases; `at`
// throws if the place is past the end.
Bytes with(Bytes bytes, std::size_t at, std::uint8_t value) {
  bytes.at(at) = value;
  return bytes;
}

// The count must not exceed the size, as the end iterator is not checked. For an image, the 7
// header bytes count too.
Bytes first(const Bytes& bytes, std::size_t count) { return {bytes.begin(), bytes.begin() + static_cast<long>(count)}; }

// An absent optional means that the file is not written at all, while an empty Bytes is written as
// a file of 0 bytes; for the palette the two give different reports. Each text in `says` must
// occur somewhere in the report, in no set order. `plays` is held against both the inspection and
// a run of the intro.
struct Case {
  const char* name;
  std::optional<Bytes> image;
  std::optional<Bytes> palette;
  std::vector<std::string> says;
  bool plays;
};

// The table starts from one good pair and changes one thing at a time, so what a report says can
// be traced to that change.
std::vector<Case> cases() {
  const Bytes picture = pattern_picture();
  const Bytes image = test::memory_image(picture);
  const Bytes palette = grey_palette();
  Bytes long_picture = picture;
  // Fills the 402 bytes after the picture with 9, up to the buffer's full 64,402.
  long_picture.resize(64402, 9);
  Bytes darkening = palette;
  // Entries 128 to 139 drop to level 2 in all three channels. Entry 124 has 372 / 12 = 31, hence
  // the 29.0 levels that the report must name.
  for (std::size_t i = 3 * 128; i < 3 * 140; ++i) darkening[i] = 2;
  // Some of the expected numbers follow from the layout. Half a picture is 32,000 / 320 = 100
  // rows, so the zeros begin at row 100. A palette of 100 bytes has 33 whole entries and one byte
  // more, the red of entry 33; 767 bytes lack just the blue of entry 255. Byte 3 * 12 is the red
  // of entry 12, and its 200 shows as 200 & 63 = 8. A level of 64 becomes 0 in the same way, so a
  // palette full of it is black.
  return {
      {"a good pair",
       image,
       palette,
       {"logo.bin: 64,007 bytes\n", "  marker    253 (FDh), a memory image\n",
        "  segment   1234h (ignored: the intro loads the data into its picture buffer)\n",
        "  length    64,000 bytes: the whole 320 x 200 picture\n", "  pixels    values 0 to 255 (256 different)",
        "logo.pal: 768 bytes\n", "  levels    0 to 63, all within the DAC's 6 bits\n",
        "  brightness climbs from level 0.0 at entry 0 to 63.0 at entry 255\n", "The intro plays this logo.\n"},
       true},
      {"no logo.bin",
       std::nullopt,
       palette,
       {"logo.bin: missing\n", "then stops with run-time error 53 \"File not found\" on logo.bin."},
       false},
      {"a 6-byte logo.bin", first(image, 6), palette, {"too short", "run-time error 54 \"Bad file mode\""}, false},
      {"a wrong marker", with(image, 0, 254), palette, {"marker    254, not 253 (FDh)", "error 54"}, false},
      {"a length past the picture buffer",
       test::memory_image(Bytes(64403, 1)),
       palette,
       {"length    64,403 bytes: more than the intro's 64,402-byte picture buffer holds",
        "refuses it before reading any data", "error 54"},
       false},
      {"fewer data bytes than the length",
       first(image, 7 + 63000),
       palette,
       {"length    64,000 bytes, but only 63,000 follow the header", "reads those 63,000 and then stops", "error 54"},
       false},
      {"a length that fills the buffer",
       test::memory_image(long_picture),
       palette,
       {"64,402 bytes: the picture and 402 bytes after it", "320 of them come from the file"},
       true},
      {"a length a little past the picture",
       test::memory_image(first(long_picture, 64100)),
       palette,
       {"64,100 bytes: the picture and 100 bytes after it", "100 of them come from the file, the rest are 0"},
       true},
      {"half a picture",
       test::memory_image(first(picture, 32000)),
       palette,
       {"32,000 bytes: less than the 64,000 of the picture",
        "Bytes 32,000 to 63,999 keep their 0: from row 100, column 0 on, the picture is colour 0 and height 0."},
       true},
      {"a length of 0",
       test::memory_image({}),
       palette,
       {"from row 0, column 0 on", "values 0 to 0 (1 different)"},
       true},
      {"a byte after the data",
       [&] {
         // The header still says 64,000, so this byte lies after the data and the logo plays as
         // before.
         Bytes b = image;
         b.push_back(5);
         return b;
       }(),
       palette,
       {"The 1 byte after the data is never read."},
       true},
      {"no logo.pal",
       image,
       std::nullopt,
       {"logo.pal: missing\n", "The intro creates it, empty, so every entry is black"},
       true},
      {"an empty logo.pal", image, Bytes{}, {"logo.pal: 0 bytes\n", "none: every entry is black (0, 0, 0)"}, true},
      {"a 100-byte logo.pal",
       image,
       first(palette, 100),
       {"  entries   0 to 32 come from the file; 33 has its red from it (green and blue are 0)\n",
        "The file is short of 768 bytes: entries 34 to 255 are black (0, 0, 0)."},
       true},
      {"a 767-byte logo.pal",
       image,
       first(palette, 767),
       {"  entries   0 to 254 come from the file; 255 has red and green from it (blue is 0)\n"},
       true},
      {"a 3-byte logo.pal", image, first(palette, 3), {"  entries   0 comes from the file\n"}, true},
      {"an all-black logo.pal",
       image,
       Bytes(768, 0),
       {"  brightness none: every entry shows black (0, 0, 0), so the logo never shows\n"},
       true},
      {"a logo.pal of levels the DAC shows as black",
       image,
       Bytes(768, 64),
       {"brightness none: every entry shows black"},
       true},
      {"a long logo.pal",
       image,
       [&] {
         // 800 - 768 gives the 32 unread bytes.
         Bytes b = palette;
         b.resize(800, 63);
         return b;
       }(),
       {"The 32 bytes after byte 768 are never read."},
       true},
      {"a level above 63",
       image,
       with(palette, 3 * 12, 200),
       {"1 channel value above 63, the highest 200 (entry 12 red)", "(200 shows as 8)",
        "stands at 1 after step 193, so it cycles instead of holding"},
       true},
      {"a PNG named logo.bin",
       Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'},
       palette,
       {"  marker    137, not 253 (FDh): not a memory image\n",
        "  picture   this is a PNG picture: make a logo of it with relief-tool convert\n"},
       false},
      {"a palette that gets darker",
       image,
       darkening,
       {"does not climb: entry 128 is 29.0 levels darker than entry 124", "the relief uneven"},
       true},
  };
}

// Each case is judged twice in the same folder: first by the inspection, whose report and verdict
// are checked, then by the intro itself, whose exit code must bear the verdict out. A new
// expectation in the table therefore has to be true of the intro as well as of the report.
TEST(LogoInfo, SaysWhatTheIntroWillDoWithEachKindOfFile) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    test::TestPc machine;
    if (c.image) machine.folder.write("logo.bin", *c.image);
    if (c.palette) machine.folder.write("logo.pal", *c.palette);
    // Listed before the inspection, so that a file it created would show as a difference.
    const std::vector<std::string> before = machine.folder.entries();
    // This has to come before run_intro: the intro creates a missing logo.pal, and the report
    // would then describe an empty file instead of a missing one.
    const tool::LogoInspection inspection = tool::inspect_logo_files(machine.folder.path());
    for (const std::string& part : c.says) {
      EXPECT_NE(inspection.report.find(part), std::string::npos) << "missing: " << part << "\n" << inspection.report;
    }
    EXPECT_EQ(inspection.intro_plays, c.plays);
    EXPECT_EQ(machine.folder.entries(), before) << "info writes nothing, not even an empty logo.pal";

    // The intro agrees: it plays to the end, or stops in the error report.
    EXPECT_EQ(machine.run_intro(), c.plays ? 0 : 255);
  }
}

// The whole output is compared, where the table above looks for parts of it. A change to the
// wording, the spacing, the order of lines or the sample files therefore has to be made here too,
// and so does one that moves the measured visibility.
TEST(LogoInfo, DescribesTheSampleInAStableReport) {
  // The child starts in the root folder, so it can find the sample only through --dir.
  const test::ChildResult run = test::run_tool({"info", "--dir", test::kSampleDir.string()}, "/");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(
      run.out,
      "folder: " + std::string(RELIEF_SOURCE_DIR) +
          "/assets\n"
          "\n"
          "logo.bin: 64,007 bytes\n"
          "  marker    253 (FDh), a memory image\n"
          "  segment   A000h (ignored: the intro loads the data into its picture buffer)\n"
          "  offset    0000h (ignored too)\n"
          "  length    64,000 bytes: the whole 320 x 200 picture\n"
          "  pixels    values 48 to 236 (35 different); each is a colour entry and, for the sweep, a height\n"
          "  Row 0 and column 0 are never shown: the screen keeps colour 0 there.\n"
          "\n"
          "logo.pal: 768 bytes\n"
          "  entries   256, red, green, blue each\n"
          "  levels    0 to 63, all within the DAC's 6 bits\n"
          "  brightness climbs from level 0.0 at entry 0 to 63.0 at entry 255; 3 tiny dips from rounding to 6 bits\n"
          "\n"
          "The intro plays this logo.\n"
          "relief visibility: 61% (of the logo's bright pixels that the light reaches in sweep frames 20 to 60, the "
          "share it shades visibly unlike a flat logo).\n");
}

TEST(LogoInfo, ExitsOneWhenTheIntroWouldStopAndNamesAMissingFolder) {
  test::TempDir folder;
  // Without --dir the tool looks in the folder it is started in, which is empty here. The finding
  // that the intro would stop is part of the report and goes to the normal output, with exit code
  // 1.
  test::ChildResult run = test::run_tool({"info"}, folder.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("File not found"), std::string::npos);
  run = test::run_tool({"info", "--dir", "nowhere"}, folder.path());
  EXPECT_EQ(run.exit_code, 1);
  // A folder that cannot be opened gives no report; the message goes to the error stream instead,
  // with the same exit code.
  EXPECT_EQ(run.err, "relief-tool: cannot open folder 'nowhere': No such file or directory\n");
  // Checked after both runs: neither an empty logo.pal nor the folder 'nowhere' has been created.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace relief
