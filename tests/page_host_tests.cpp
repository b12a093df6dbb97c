// The page host's pieces that need no browser: the trace's CRC without zlib.
#include <gtest/gtest.h>
#include <zlib.h>

#include <vector>

#include "platform/hosts/browser/crc32.h"

namespace relief {
namespace {

TEST(PageCrc32, AgreesWithZlib) {
  std::vector<std::uint8_t> bytes(64000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{768}, bytes.size()}) {
    const std::span<const std::uint8_t> part(bytes.data(), size);
    EXPECT_EQ(crc32_of(part), crc32(0L, part.data(), static_cast<uInt>(part.size()))) << size;
  }
}

}  // namespace
}  // namespace relief
