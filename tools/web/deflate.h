// DEFLATE for the one-file page and the page's links: the same compressor in
// relief-tool and in the page's maker, so that the maker's download and link
// are the tool's byte for byte. It is Debian's header-only stb_image_write (libstb-dev): zlib itself
// cannot be built for the page here.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace relief::tool {

// zlib's format (RFC 1950: the header, the DEFLATE stream, Adler-32), which a
// browser's DecompressionStream("deflate") reads. Throws ToolError when
// memory runs out.
std::vector<std::uint8_t> zlib_deflated(std::span<const std::uint8_t> bytes);

// RFC 1951 alone, without zlib's header and check, as the page's #logo=1.
// links carry it and DecompressionStream("deflate-raw") reads it.
std::vector<std::uint8_t> raw_deflated(std::span<const std::uint8_t> bytes);

}  // namespace relief::tool
