// The size of imageBuffer, which the intro allocates and the tools that
// inspect "logo.bin" measure a memory image's length against.
#pragma once

#include <cstddef>
#include <cstdint>

namespace relief {

// 32,201 16-bit elements, indices 0 to 32,200: 64,402 bytes, the picture's
// 64,000 at the start.
inline constexpr std::int16_t kImageBufferUpperBound = 32200;
inline constexpr std::int16_t kImageBufferElementSize = 2;
inline constexpr std::size_t kImageBufferBytes =
    static_cast<std::size_t>(kImageBufferUpperBound + 1) * static_cast<std::size_t>(kImageBufferElementSize);
static_assert(kImageBufferBytes == 64'402);

}  // namespace relief
