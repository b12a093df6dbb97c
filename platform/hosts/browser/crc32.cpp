// Table-driven, reflected, polynomial EDB88320h.
#include "platform/hosts/browser/crc32.h"

#include <array>

namespace relief {

namespace {

// Computes a CRC-32 a byte at a time, with a table built at compile time that holds the effect of
// eight single-bit steps for each byte value.
constexpr std::array<std::uint32_t, 256> make_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < table.size(); ++i) {
    std::uint32_t value = i;
    // For i = 128, seven plain shifts leave 1, and the eighth step gives EDB88320h.
    for (int bit = 0; bit < 8; ++bit) value = (value & 1) != 0 ? 0xEDB88320U ^ (value >> 1) : value >> 1;
    table[i] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = make_table();

}  // namespace

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::uint8_t byte : bytes) crc = kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  // Empty input gives 0, as the two inversions cancel.
  return crc ^ 0xFFFFFFFFU;
}

}  // namespace relief
