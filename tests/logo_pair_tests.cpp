// The logo pair: what of each file the intro reads and when its loader
// refuses a picture, and the advice every command gives for a pair that is
// almost right (LOGO.BIN from a DOS disk, a PNG named logo.bin).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/logo_pair.h"
#include "platform/interfaces/image_buffer.h"
#include "tests/support/child_process.h"
#include "tests/support/sample_folder.h"
#include "tests/support/test_pc.h"
#include "tools/base/tool_errors.h"
#include "tools/logo/logo_bytes.h"
#include "tools/logo/logo_files.h"
#include "tools/logo/logo_pair_check.h"

namespace relief {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds the start of a logo.bin whose header names segment 0xA000, offset 0 and the given length.
// A test can pass another marker to forge a wrong first byte while the rest of the header stays
// right. No picture data follows, so callers state the file's size separately.
Bytes header_for(std::uint16_t length, std::uint8_t marker = kMemoryImageMarker) {
  const auto header = encode_memory_image_header({0xA000, 0, length}, marker);
  return {header.begin(), header.end()};
}

TEST(LogoPair, RefusesAPictureAsTheLoaderDoes) {
  struct Case {
    const char* what;
    Bytes start;
    // The file's size is given apart from its first bytes, so a case can stand for a file of
    // 3,000,000,000 bytes without holding one.
    std::uintmax_t size;
    std::optional<PictureRefusal> refusal;
  };
  // A header takes 7 bytes, so the 64,000-byte picture needs a file of 7 + 64000 = 64007 bytes:
  // 64006 is ShortData, and anything longer is accepted. The buffer sets the other limit: a length
  // of 64402 fits and 64403 is LongerThanRoom, although its file of 64410 bytes is complete. The
  // six bytes all hold the right marker, so only the missing seventh byte can refuse them.
  const Case cases[] = {
      {"an empty file", {}, 0, PictureRefusal::ShortHeader},
      {"six bytes", Bytes(6, kMemoryImageMarker), 6, PictureRefusal::ShortHeader},
      {"a first byte of 254", header_for(64000, 254), 64007, PictureRefusal::NotAMemoryImage},
      {"the whole picture", header_for(64000), 64007, std::nullopt},
      {"more bytes than the length", header_for(64000), 3'000'000'000, std::nullopt},
      {"a length of 0", header_for(0), 7, std::nullopt},
      {"the whole buffer", header_for(64402), 64409, std::nullopt},
      {"one byte past the buffer", header_for(64403), 64410, PictureRefusal::LongerThanRoom},
      {"65,000 bytes", header_for(65000), 65007, PictureRefusal::LongerThanRoom},
      {"a byte short of the length", header_for(64000), 64006, PictureRefusal::ShortData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal_of_picture(c.start, c.size, kImageBufferBytes), c.refusal);
  }
}

// Runs the real intro on the lengths around the buffer's end and compares its exit code with what
// refusal_of_picture says of the same bytes. If the rule and the loader drift apart, this fails
// even when the table of cases above still passes.
TEST(LogoPair, TheIntroAgreesWithTheVerdict) {
  for (const std::uint16_t length : {std::uint16_t{64402}, std::uint16_t{64403}, std::uint16_t{65000}}) {
    SCOPED_TRACE(length);
    test::TestPc machine;
    // The image holds as many data bytes as its header names, so only the room in the buffer can
    // decide the outcome.
    const Bytes image = test::memory_image(Bytes(length, 7), length);
    machine.folder.write("logo.bin", image);
    const bool refused = refusal_of_picture(image, image.size(), kImageBufferBytes).has_value();
    EXPECT_EQ(machine.run_intro(), refused ? 255 : 0);
  }
}

// The bytes the converter writes and the page's maker offers: a pair the intro loads whole.
TEST(LogoPair, MakesBytesTheIntroLoads) {
  Bytes pixels(kScreenBytes);
  // The values wrap at 256: pixel 36 is 252 and pixel 37 is 259 - 256 = 3. Neighbours always
  // differ, so picture data written a byte too early or too late would not compare equal.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  DacLevels levels{};
  // Levels stay within 0 to 63, the range of a VGA DAC's six bits, so entry 64 starts again at 0.
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i % 64);
  const tool::LogoPairBytes pair = tool::logo_pair_bytes(pixels, levels);
  EXPECT_EQ(refusal_of_picture(pair.picture, pair.picture.size(), kImageBufferBytes), std::nullopt);
  EXPECT_EQ(Bytes(pair.picture.begin(), pair.picture.begin() + kMemoryImageHeaderBytes), header_for(64000));
  EXPECT_EQ(Bytes(pair.picture.begin() + kMemoryImageHeaderBytes, pair.picture.end()), pixels);
  EXPECT_EQ(pair.palette, levels);
}

TEST(LogoPair, KeepsOfAFileTheBytesTheIntroReads) {
  struct Case {
    const char* name;
    Bytes start;
    std::uintmax_t size;
    std::size_t kept;
  };
  // A palette keeps the smaller of its size and 768 bytes. A picture keeps its 7-byte header plus
  // the length named there, again no more than the file has: 7 + 64000 = 64007 of a
  // 5,000,000,000-byte file, but 100 of a 100-byte one. With a wrong marker the length counts for
  // nothing and just the 7 header bytes are kept. Names must match in case, so LOGO.BIN keeps 0.
  const Case cases[] = {
      {"logo.pal", {}, 0, 0},
      {"logo.pal", {1, 2, 3}, 100, 100},
      {"logo.pal", {1, 2, 3}, 5'000'000'000, 768},
      {"logo.bin", {}, 0, 0},
      {"logo.bin", header_for(64000), 64007, 64007},
      {"logo.bin", header_for(64000), 5'000'000'000, 64007},
      {"logo.bin", header_for(64000), 100, 100},
      {"logo.bin", header_for(0xFFFF), 5'000'000'000, kLargestLogoFile},
      {"logo.bin", header_for(64000, 0x89), 64007, 7},
      {"logo.bin", {kMemoryImageMarker, 1, 2}, 3, 3},
      {"LOGO.BIN", header_for(64000), 64007, 0},
      {"notes.txt", {1, 2, 3}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.size) + " bytes");
    EXPECT_EQ(bytes_the_intro_reads(c.name, c.start, c.size), c.kept);
  }
}

TEST(LogoPair, TellsPicturesByTheirFirstBytes) {
  struct Case {
    std::string start;
    std::optional<std::string_view> kind;
  };
  using namespace std::string_literals;  // the first bytes hold zeros
  // RIFF is a container that sound files use too, so the kind depends on the WEBP tag after the
  // size field, and WAVE gives nothing. A signature cut short gives nothing either. The last case
  // is a memory image's own header, which must not pass for a picture.
  const Case cases[] = {
      {"\x89PNG\r\n\x1a\n....", "PNG"},     {"\xff\xd8\xff\xe0", "JPEG"},     {"GIF89a..", "GIF"},
      {"GIF87a..", "GIF"},                  {"RIFF\x10\0\0\0WEBPVP8 "s, "WebP"}, {"RIFF\x10\0\0\0WAVE"s, std::nullopt},
      {"\x89PN", std::nullopt},             {"\xfd\0\xa0\0\0\0\xfa"s, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    const Bytes bytes(c.start.begin(), c.start.end());
    EXPECT_EQ(tool::picture_kind(bytes), c.kind);
  }
}

// Every command that reads the pair says what is amiss with a pair that is
// almost right, on standard error beside the run, which stays the intro's own.
TEST(LogoPair, EveryCommandNamesACaseSwappedPairAndAPictureNamedLogoBin) {
  struct Folder {
    const char* what;
    std::vector<std::pair<std::string, std::string>> renames;  // sample file, new name
    Bytes picture;                                             // replaces logo.bin when not empty
    std::vector<std::string> said;
  };
  // The PNG signature and the start of its first chunk, which is enough to recognise the kind
  // without a decodable picture.
  const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  const Folder folders[] = {
      {"a DOS disk's names",
       {{"logo.bin", "LOGO.BIN"}, {"logo.pal", "Logo.Pal"}},
       {},
       {"found LOGO.BIN: names are case-sensitive here; rename it to logo.bin",
        "found Logo.Pal: names are case-sensitive here; rename it to logo.pal"}},
      {"a PNG named logo.bin", {}, png, {"this is a PNG picture: make a logo of it with relief-tool convert"}},
  };
  const std::vector<std::vector<std::string>> commands = {
      {"info"}, {"trace"}, {"screenshot", "--at", "1", "--out", "shot.png"},
      {"record", "--out", "intro.gif"}};
  for (const Folder& f : folders) {
    for (const auto& command : commands) {
      SCOPED_TRACE(std::string(f.what) + ": " + command[0]);
      // Each pairing of folder and command gets a fresh sample folder, so renamed or replaced
      // files do not carry over to the next command.
      test::SampleFolder folder;
      for (const auto& [from, to] : f.renames) std::filesystem::rename(folder / from, folder / to);
      if (!f.picture.empty()) folder.write("logo.bin", f.picture);
      std::vector<std::string> arguments = command;
      arguments.insert(arguments.end(), {"--dir", folder.path().string()});
      const test::ChildResult run = test::run_tool(arguments, folder.path());
      EXPECT_NE(run.exit_code, 0);
      // The streams are joined so that a failed search prints everything the tool said.
      const std::string said = run.out + run.err;
      for (const std::string& line : f.said) EXPECT_NE(said.find(line), std::string::npos) << said;
    }
  }
}

// The untouched sample pair is the counterpart of the test above: advice must stay silent when the
// names and contents are right, both in a whole trace run and when pair_advice is asked directly.
TEST(LogoPair, ARightNameGetsNoAdvice) {
  test::SampleFolder folder;
  const test::ChildResult run = test::run_tool({"trace", "--dir", folder.path().string()}, folder.path());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  const FileDescriptor directory = tool::open_logo_directory(folder.path().string());
  EXPECT_EQ(tool::pair_advice(directory), std::vector<std::string>{});
}

}  // namespace
}  // namespace relief
