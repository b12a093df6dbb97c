// Sixteen bytes a step through sixteen tables (slicing-by-16): a trace takes
// the CRC of every retrace's 64,000 screen bytes, so this is the trace's
// largest cost after the intro itself.
#include "platform/display/crc32.h"

#include <array>
#include <bit>
#include <cstring>

namespace relief {

namespace {

constexpr std::size_t kSlices = 16;
using Tables = std::array<std::array<std::uint32_t, 256>, kSlices>;

// Table k moves a byte's CRC on by k more zero bytes.
constexpr Tables make_tables() {
  Tables tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) != 0 ? 0xEDB88320U ^ (value >> 1) : value >> 1;
    tables[0][i] = value;
  }
  for (std::size_t k = 1; k < kSlices; ++k) {
    for (std::size_t i = 0; i < 256; ++i) tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
  }
  return tables;
}

constexpr Tables kTables = make_tables();

// The four bytes of `word` (little-endian, as loaded) through tables `first` + 3 down to `first`.
std::uint32_t slice(std::uint32_t word, std::size_t first) {
  return kTables[first + 3][word & 0xFF] ^ kTables[first + 2][(word >> 8) & 0xFF] ^
         kTables[first + 1][(word >> 16) & 0xFF] ^ kTables[first][word >> 24];
}

}  // namespace

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes) {
  static_assert(std::endian::native == std::endian::little, "the slices take words as little-endian");
  std::uint32_t crc = 0xFFFFFFFFU;
  const std::uint8_t* next = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= kSlices; left -= kSlices, next += kSlices) {
    std::array<std::uint32_t, 4> words{};
    std::memcpy(words.data(), next, kSlices);
    crc = slice(words[0] ^ crc, 12) ^ slice(words[1], 8) ^ slice(words[2], 4) ^ slice(words[3], 0);
  }
  for (; left > 0; --left, ++next) crc = kTables[0][(crc ^ *next) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFU;
}

}  // namespace relief
