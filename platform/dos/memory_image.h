// The memory-image file format that the run-time loads: a 7-byte header
// (marker FDh, then the segment, offset and length the data was saved from,
// little-endian words) followed by the data. The loader, the tools that write
// or inspect "logo.bin" and the tests all read and write it through here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace relief {

inline constexpr std::uint8_t kMemoryImageMarker = 0xFD;
inline constexpr std::size_t kMemoryImageHeaderBytes = 7;

struct MemoryImageHeader {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  std::uint16_t length = 0;  // of the data after the header
};

// The header at the start of `bytes`; none when they are shorter than a header
// or do not start with the marker.
std::optional<MemoryImageHeader> decode_memory_image_header(std::span<const std::uint8_t> bytes);

// `marker` other than kMemoryImageMarker only for files that must be refused.
std::array<std::uint8_t, kMemoryImageHeaderBytes> encode_memory_image_header(const MemoryImageHeader& header,
                                                                             std::uint8_t marker = kMemoryImageMarker);

// A whole file: the header for `data` saved from segment:offset, then the
// data. Up to 65,535 bytes of data: the length is one word.
std::vector<std::uint8_t> encode_memory_image(std::uint16_t segment, std::uint16_t offset,
                                              std::span<const std::uint8_t> data);

}  // namespace relief
