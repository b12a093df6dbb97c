// stb's compressor: one block of fixed Huffman codes, LZ77 matches found in
// hash chains with one step of lazy matching.
#include "tools/web/deflate.h"

#include <cstdlib>
#include <iterator>
#include <limits>

#include "tools/base/tool_error.h"

// Only the compressor is used: no files, and nothing of it seen outside this file.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace relief::tool {

namespace {

// How many earlier places of each 3-byte hash are tried for a match: the
// page's files pack no smaller beyond 32.
constexpr int kMatchesTried = 32;

// stb packs nothing as its header and check alone (its stored-block fallback
// writes no block for no bytes), which no inflater takes: here it is one
// empty block of fixed codes, as zlib writes it, and Adler-32's start.
constexpr std::uint8_t kNothing[] = {0x78, 0x5e, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};

}  // namespace

std::vector<std::uint8_t> zlib_deflated(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {std::begin(kNothing), std::end(kNothing)};
  // stb counts in int; every file of the page is a few hundred kilobytes.
  if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
    throw ToolError("a file of the page is too large to pack");
  }
  int size = 0;
  // stb only reads the input, but takes it as not const.
  unsigned char* packed = stbi_zlib_compress(const_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                             &size, kMatchesTried);
  if (packed == nullptr) throw ToolError("not enough memory to pack the page");
  std::vector<std::uint8_t> result(packed, packed + size);
  std::free(packed);
  return result;
}

std::vector<std::uint8_t> raw_deflated(std::span<const std::uint8_t> bytes) {
  // zlib's two bytes of header before, Adler-32's four after.
  constexpr std::ptrdiff_t kHeader = 2;
  constexpr std::ptrdiff_t kCheck = 4;
  const std::vector<std::uint8_t> wrapped = zlib_deflated(bytes);
  return {wrapped.begin() + kHeader, wrapped.end() - kCheck};
}

}  // namespace relief::tool
