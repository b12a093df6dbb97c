// The intro's two files: what of them it reads, and when it refuses a picture.
#include "platform/dos/logo_pair.h"

#include <algorithm>

namespace relief {

std::optional<PictureRefusal> refusal_of_header(std::span<const std::uint8_t> header, std::size_t room) {
  if (header.size() < kMemoryImageHeaderBytes) return PictureRefusal::ShortHeader;
  const std::optional<MemoryImageHeader> saved = decode_memory_image_header(header);
  if (!saved) return PictureRefusal::NotAMemoryImage;
  // Refused before any data is read: nothing is ever written beyond the block.
  if (saved->length > room) return PictureRefusal::LongerThanRoom;
  return std::nullopt;
}

std::optional<PictureRefusal> refusal_of_picture(std::span<const std::uint8_t> start, std::uintmax_t size,
                                                 std::size_t room) {
  const std::span<const std::uint8_t> header = start.first(std::min(start.size(), kMemoryImageHeaderBytes));
  if (const std::optional<PictureRefusal> refusal = refusal_of_header(header, room)) return refusal;
  if (size - kMemoryImageHeaderBytes < decode_memory_image_header(header)->length) return PictureRefusal::ShortData;
  return std::nullopt;
}

std::size_t bytes_the_intro_reads(std::string_view name, std::span<const std::uint8_t> start, std::uintmax_t size) {
  const auto at_most = [size](std::size_t most) { return static_cast<std::size_t>(std::min<std::uintmax_t>(size, most)); };
  if (name == kPaletteFileName) return at_most(kPaletteBytes);
  if (name != kPictureFileName) return 0;
  // A file that is no memory image is refused once its header is read.
  const std::optional<MemoryImageHeader> header = decode_memory_image_header(start);
  if (!header) return at_most(std::min(start.size(), kMemoryImageHeaderBytes));
  return at_most(kMemoryImageHeaderBytes + header->length);
}

}  // namespace relief
