// The one-file page's compressor (stb's, which the page's maker runs too):
// whatever it is given, zlib inflates it back whole and finds its Adler-32
// right, as a browser's DecompressionStream("deflate") must.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <algorithm>
#include <string>
#include <vector>

#include "tools/web/deflate.h"

namespace relief::tool {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes inflated(const Bytes& packed, std::size_t size) {
  Bytes bytes(size + 1);
  uLongf length = bytes.size();
  EXPECT_EQ(uncompress(bytes.data(), &length, packed.data(), packed.size()), Z_OK);
  bytes.resize(length);
  return bytes;
}

Bytes noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// A block of noise said again `distance` bytes on: a match at the window's far edge.
Bytes repeated_at(std::size_t distance) {
  Bytes bytes = noise(distance + 600, 7);
  std::copy_n(bytes.begin(), 600, bytes.begin() + static_cast<std::ptrdiff_t>(distance));
  return bytes;
}

TEST(OneFileDeflate, EverythingInflatesBackWithZlib) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes every_value(256);
  for (std::size_t i = 0; i < every_value.size(); ++i) every_value[i] = static_cast<std::uint8_t>(i);
  Bytes text;
  for (int i = 0; i < 5000; ++i) {
    const std::string line = "<p id=\"" + std::to_string(i % 97) + "\">relief</p>\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  const Case cases[] = {
      {"nothing", {}},
      {"one byte", {42}},
      {"three bytes, no match to find", {1, 2, 3}},
      {"four equal bytes", {9, 9, 9, 9}},
      {"every byte value", every_value},
      {"a run longer than the longest match", Bytes(100'000, 0xAA)},
      {"markup", text},
      // Worse packed than stored: stored blocks of at most 32,767 bytes.
      {"noise", noise(200'000, 1)},
      {"a match 32,767 bytes back", repeated_at(32'767)},
      {"a match 32,768 bytes back", repeated_at(32'768)},
      {"a logo's size of noise and runs", [] {
         Bytes logo = noise(64'007, 3);
         std::fill(logo.begin() + 10'000, logo.begin() + 40'000, 0);
         return logo;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes packed = zlib_deflated(c.bytes);
    EXPECT_EQ(inflated(packed, c.bytes.size()), c.bytes);
  }
}

TEST(OneFileDeflate, PacksWhatRepeats) {
  const Bytes runs(64'000, 0);
  EXPECT_LT(zlib_deflated(runs).size(), 1'000u);
}

}  // namespace
}  // namespace relief::tool
