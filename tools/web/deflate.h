// DEFLATE for the one-file page: the same compressor in relief-tool and in
// the page's maker, so that the page's download is the tool's file byte for
// byte. It is Debian's header-only stb_image_write (libstb-dev): zlib itself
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

}  // namespace relief::tool
