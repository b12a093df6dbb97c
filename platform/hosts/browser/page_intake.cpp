// The part of a file that the intro reads.
#include "platform/hosts/browser/page_intake.h"

#include <algorithm>
#include <optional>

#include "platform/dos/memory_image.h"
#include "platform/vga/screen_format.h"

namespace relief {

namespace {

std::size_t at_most(double size, std::size_t most) {
  return size <= 0 ? 0 : size < static_cast<double>(most) ? static_cast<std::size_t>(size) : most;
}

}  // namespace

std::size_t bytes_the_intro_reads(std::string_view name, std::span<const std::uint8_t> start, double size) {
  if (name == "logo.pal") return at_most(size, kPaletteBytes);
  if (name != "logo.bin") return 0;
  // A file that is no memory image is refused after its header is read.
  const std::optional<MemoryImageHeader> header = decode_memory_image_header(start);
  if (!header) return at_most(size, std::min(start.size(), kMemoryImageHeaderBytes));
  return at_most(size, kMemoryImageHeaderBytes + header->length);
}

}  // namespace relief
