// CRC-32 (the zlib polynomial), as the trace prints it: the page build has no zlib.
#pragma once

#include <cstdint>
#include <span>

namespace relief {

std::uint32_t crc32_of(std::span<const std::uint8_t> bytes);

}  // namespace relief
