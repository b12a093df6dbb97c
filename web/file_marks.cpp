// Walking a JPEG's markers and a PNG's chunks, each length checked against
// what is left.
#include "file_marks.h"

#include <algorithm>
#include <cstddef>

namespace relief::page {

namespace {

std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

constexpr std::uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kPngChunkHead = 8;     // length and name
constexpr std::size_t kPngChunkCrc = 4;
// relief-tool's libpng keeps an eXIf of at most this much, as any chunk.
constexpr std::uint64_t kMostPngChunkBytes = 8 * 1024 * 1024;

bool is_named(std::span<const std::uint8_t> bytes, std::size_t at, const char (&name)[5]) {
  return std::equal(name, name + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

bool is_png(std::span<const std::uint8_t> file) {
  return file.size() >= sizeof kPngSignature + kPngChunkHead + 13 &&
         std::equal(std::begin(kPngSignature), std::end(kPngSignature), file.begin());
}

tool::Orientation jpeg_orientation(std::span<const std::uint8_t> file) {
  constexpr std::uint8_t kApp1 = 0xE1, kStartOfScan = 0xDA, kEndOfImage = 0xD9;
  if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) return tool::kUpright;
  std::size_t at = 2;
  while (at + 4 <= file.size() && file[at] == 0xFF) {
    const std::uint8_t marker = file[at + 1];
    if (marker == 0xFF) {  // fill bytes before a marker
      ++at;
      continue;
    }
    if (marker == kStartOfScan || marker == kEndOfImage) break;  // libjpeg reads markers up to the first scan
    const std::size_t length = big_endian(file, at + 2, 2);
    if (length < 2 || at + 2 + length > file.size()) break;
    const std::span<const std::uint8_t> data = file.subspan(at + 4, length - 2);
    if (marker == kApp1 && tool::is_exif_block(data)) return tool::exif_orientation(data);
    at += 2 + length;
  }
  return tool::kUpright;
}

tool::Orientation png_orientation(std::span<const std::uint8_t> file) {
  if (!is_png(file)) return tool::kUpright;
  std::size_t at = sizeof kPngSignature;
  while (at + kPngChunkHead <= file.size()) {
    const std::uint64_t length = big_endian(file, at, 4);
    if (is_named(file, at + 4, "IDAT")) break;
    if (at + kPngChunkHead + length + kPngChunkCrc > file.size()) break;
    const std::size_t data = at + kPngChunkHead;
    if (is_named(file, at + 4, "eXIf") && length <= kMostPngChunkBytes) {
      return tool::tiff_orientation(file.subspan(data, static_cast<std::size_t>(length)));
    }
    at = data + static_cast<std::size_t>(length) + kPngChunkCrc;
  }
  return tool::kUpright;
}

bool png_interlaced(std::span<const std::uint8_t> file) {
  // IHDR's last byte, after its width, height, depth, colour type, compression and filter.
  constexpr std::size_t kInterlaceAt = sizeof kPngSignature + kPngChunkHead + 12;
  return is_png(file) && file[kInterlaceAt] != 0;
}

}  // namespace relief::page
