// The one CRC-32 of every build (the trace's, the page's, the timing log's)
// against zlib's, across the slicing's edges.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <vector>

#include "platform/display/crc32.h"

namespace relief {
namespace {

TEST(Crc32, AgreesWithZlib) {
  std::vector<std::uint8_t> bytes(64000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  for (std::size_t size : {0U, 1U, 15U, 16U, 17U, 31U, 33U, 768U, 63999U, 64000U}) {
    for (std::size_t start : {0U, 1U, 3U}) {
      const std::span<const std::uint8_t> part(bytes.data() + start, std::min(size, bytes.size() - start));
      EXPECT_EQ(crc32_of(part), crc32(0L, part.data(), static_cast<uInt>(part.size()))) << size << " from " << start;
    }
  }
}

}  // namespace
}  // namespace relief
