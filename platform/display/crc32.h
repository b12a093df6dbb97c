// CRC-32 (reflected, polynomial EDB88320h: zlib's and PNG's), as the trace
// prints it: one for every build, so the emulated PC and the page need no zlib.
#pragma once

#include <cstdint>
#include <span>

namespace relief {

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes);

}  // namespace relief
