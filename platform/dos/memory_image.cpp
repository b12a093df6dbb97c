// The memory-image header, in and out.
#include "platform/dos/memory_image.h"

#include <cassert>
#include <limits>

namespace relief {

namespace {

// Packs and unpacks the header byte by byte, so the result depends neither on the host's byte
// order nor on struct padding. The two word helpers mirror each other: 1234h is stored as 34h, 12h
// and read back the same. Decoding looks at the header alone, and comparing its length with the
// data that follows is left to the caller.
std::uint16_t little_endian_word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

void put_little_endian_word(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t word) {
  bytes[at] = static_cast<std::uint8_t>(word & 0xFF);
  bytes[at + 1] = static_cast<std::uint8_t>(word >> 8);
}

}  // namespace

std::optional<MemoryImageHeader> decode_memory_image_header(std::span<const std::uint8_t> bytes) {
  // The size is tested first, so an empty or short span is refused before a byte of it is read.
  if (bytes.size() < kMemoryImageHeaderBytes || bytes[0] != kMemoryImageMarker) return std::nullopt;
  return MemoryImageHeader{little_endian_word(bytes, 1), little_endian_word(bytes, 3), little_endian_word(bytes, 5)};
}

std::array<std::uint8_t, kMemoryImageHeaderBytes> encode_memory_image_header(const MemoryImageHeader& header,
                                                                             std::uint8_t marker) {
  std::array<std::uint8_t, kMemoryImageHeaderBytes> bytes{marker};
  put_little_endian_word(bytes, 1, header.segment);
  put_little_endian_word(bytes, 3, header.offset);
  put_little_endian_word(bytes, 5, header.length);
  return bytes;
}

std::vector<std::uint8_t> encode_memory_image(std::uint16_t segment, std::uint16_t offset,
                                              std::span<const std::uint8_t> data) {
  // The length must fit its word: 65,536 would be cast to 0.
  assert(data.size() <= std::numeric_limits<std::uint16_t>::max());
  const auto header = encode_memory_image_header({segment, offset, static_cast<std::uint16_t>(data.size())});
  std::vector<std::uint8_t> image(header.begin(), header.end());
  image.insert(image.end(), data.begin(), data.end());
  return image;
}

}  // namespace relief
