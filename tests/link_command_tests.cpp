// relief-tool link: the page's address for a pair, which unpacks to the
// palette's 768 bytes and the picture's, whatever the pair.
#include <gtest/gtest.h>
#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace relief {
namespace {

// Runs the link command as a child process and takes its output apart again: the prefix and
// newline are checked and cut off, the rest is decoded from base64url and inflated, and the bytes
// are compared with a palette of 768 bytes followed by the picture file. The tests cover the
// sample pair with and without a base address, incomplete palettes, and a picture that is refused.
const std::filesystem::path kSampleDir = std::filesystem::path(RELIEF_SOURCE_DIR) / "assets";

// base64url without padding, as RFC 4648 section 5 has it; none for a
// character outside its alphabet or a length no encoding has.
std::optional<std::vector<std::uint8_t>> from_base64url(const std::string& text) {
  // A character's place in this string is its 6-bit value: A is 0, - is 62 and _ is 63.
  static const std::string kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  // Four characters carry three bytes, and two or three left over carry one or two. A single one
  // left over has 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const std::size_t digit = kDigits.find(c);
    if (digit == std::string::npos) return std::nullopt;
    // Old bits may run off the top: at most 12 of the low bits are still wanted here, and the cast
    // below drops whatever stands above the byte.
    bits = (bits << 6) | static_cast<std::uint32_t>(digit);
    count += 6;
    if (count >= 8) {
      count -= 8;
      // For "TWE" the digits are 19, 22 and 4: after W there are 12 bits, giving 77 with 4 left;
      // after E there are 10, giving 97 with 2 left, which are dropped.
      bytes.push_back(static_cast<std::uint8_t>(bits >> count));
    }
  }
  return bytes;
}

std::vector<std::uint8_t> raw_inflated(const std::vector<std::uint8_t>& packed) {
  z_stream stream{};
  // Negative window bits tell zlib to expect raw DEFLATE, with no zlib header or checksum, in a
  // window of up to 32 KiB.
  EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
  // Z_FINISH needs room for the whole result in one call. A sample pair is 768 + 64,007 bytes,
  // well within this 1 MiB; a result that did not fit would not reach Z_STREAM_END.
  std::vector<std::uint8_t> out(1 << 20);
  // zlib's input pointer is not const by default, though inflate only reads from it.
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << "raw DEFLATE, whole";
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

// What the link after `base` carries, unpacked.
std::vector<std::uint8_t> pair_of_link(const std::string& printed, const std::string& base) {
  // With an empty base the link is the fragment alone.
  const std::string prefix = base + "#logo=1.";
  EXPECT_TRUE(printed.starts_with(prefix)) << printed;
  EXPECT_TRUE(printed.ends_with("\n"));
  // The 1 taken off is the closing newline, which is outside the alphabet and would make the
  // decoder return none.
  const std::optional<std::vector<std::uint8_t>> packed =
      from_base64url(printed.substr(prefix.size(), printed.size() - prefix.size() - 1));
  EXPECT_TRUE(packed) << "base64url without padding";
  // A failed EXPECT does not stop the test, so an empty result is returned and the caller's
  // comparison fails as well.
  return packed ? raw_inflated(*packed) : std::vector<std::uint8_t>{};
}

TEST(LinkCommand, CarriesThePaletteAndThePicture) {
  const std::vector<std::uint8_t> palette = test::file_bytes(kSampleDir / "logo.pal");
  const std::vector<std::uint8_t> picture = test::file_bytes(kSampleDir / "logo.bin");
  std::vector<std::uint8_t> expected = palette;
  expected.insert(expected.end(), picture.begin(), picture.end());
  for (const std::string base : {"", "https://example.org/relief/index.html?autoplay"}) {
    std::vector<std::string> arguments{"link", "--dir", kSampleDir.string()};
    // An empty base stands for a run without the option. The other one has a query, after which
    // the fragment must still come.
    if (!base.empty()) arguments.insert(arguments.end(), {"--base", base});
    const test::ChildResult result = test::run_tool(arguments, kSampleDir);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(pair_of_link(result.out, base), expected) << base;
  }
}

TEST(LinkCommand, AShortOrMissingPaletteIsCompletedWithBlack) {
  test::TempDir logo;
  const std::vector<std::uint8_t> picture = test::file_bytes(kSampleDir / "logo.bin");
  logo.write("logo.bin", picture);
  // The order matters: the first pass writes the palette, the second removes it again, and the
  // picture serves both.
  for (const bool with_palette : {true, false}) {
    if (with_palette) logo.write("logo.pal", std::vector<std::uint8_t>{63, 0, 0});
    else std::filesystem::remove(logo / "logo.pal");
    const test::ChildResult result = test::run_tool({"link", "--dir", logo.path().string()}, logo.path());
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The three bytes 63, 0, 0 give entry 0 its red; the other 765 bytes are the zeros that
    // complete the palette.
    std::vector<std::uint8_t> expected(768, 0);
    if (with_palette) expected[0] = 63;
    expected.insert(expected.end(), picture.begin(), picture.end());
    EXPECT_EQ(pair_of_link(result.out, ""), expected);
    // The missing file is mentioned on the error stream while the exit code stays 0; a short
    // palette gets no such message.
    EXPECT_EQ(result.err.find("no logo.pal") != std::string::npos, !with_palette) << result.err;
  }
}

TEST(LinkCommand, RefusesWhatThePageCouldNotPlay) {
  test::TempDir logo;
  // The first byte is 'n', 110, where a memory image has the marker 253.
  logo.write("logo.bin", std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  const test::ChildResult result = test::run_tool({"link", "--dir", logo.path().string()}, logo.path());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_TRUE(result.out.empty());
  EXPECT_NE(result.err.find("is not a picture the intro loads"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace relief
