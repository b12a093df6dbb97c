// The memory-image header: its byte layout both ways, and what is no header.
#include "platform/dos/memory_image.h"

#include <gtest/gtest.h>

#include <vector>

namespace relief {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Both directions are held against the same seven literal bytes, not against each other, so a byte
// order swapped in encoder and decoder alike would still fail. Segment 1234h is stored as 34h,
// 12h.
TEST(MemoryImage, TheHeaderIsTheMarkerThenSegmentOffsetAndLengthLowByteFirst) {
  const Bytes bytes{0xFD, 0x34, 0x12, 0x78, 0x56, 0x00, 0xFA};
  const auto encoded = encode_memory_image_header({0x1234, 0x5678, 0xFA00});
  EXPECT_EQ(Bytes(encoded.begin(), encoded.end()), bytes);

  const std::optional<MemoryImageHeader> decoded = decode_memory_image_header(bytes);
  // An empty optional must end the test here, before it is dereferenced.
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->segment, 0x1234);
  EXPECT_EQ(decoded->offset, 0x5678);
  EXPECT_EQ(decoded->length, 0xFA00);
}

// The length field comes from the data: three bytes give 3, 0. With no data the result is the
// seven header bytes alone.
TEST(MemoryImage, AWholeImageIsTheHeaderForItsDataThenTheData) {
  const Bytes data{7, 8, 9};
  EXPECT_EQ(encode_memory_image(0xA000, 0x0010, data), (Bytes{0xFD, 0x00, 0xA0, 0x10, 0x00, 3, 0, 7, 8, 9}));
  EXPECT_EQ(encode_memory_image(0xA000, 0, {}), (Bytes{0xFD, 0x00, 0xA0, 0, 0, 0, 0}));
}

// The cases sit on both sides of each limit: six bytes against seven, and FCh and FEh around the
// marker FDh.
TEST(MemoryImage, ShortOrUnmarkedBytesHoldNoHeader) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool header;
  };
  for (const Case& c :
       {Case{"empty", {}, false}, Case{"six bytes", {0xFD, 0, 0xA0, 0, 0, 0}, false},
        Case{"marker FCh", {0xFC, 0, 0xA0, 0, 0, 0, 0}, false}, Case{"marker FEh", {0xFE, 0, 0xA0, 0, 0, 0, 0}, false},
        Case{"just a header", {0xFD, 0, 0xA0, 0, 0, 0, 0}, true},
        Case{"a header and data", {0xFD, 0, 0xA0, 0, 0, 1, 0, 42}, true}}) {
    EXPECT_EQ(decode_memory_image_header(c.bytes).has_value(), c.header) << c.name;
  }
  // The fields are ones a good header may hold, so the refusal rests on the marker alone.
  const auto refused = encode_memory_image_header({0xA000, 0, 0}, 0xFE);
  EXPECT_FALSE(decode_memory_image_header(refused)) << "a header written with another marker is refused";
}

}  // namespace
}  // namespace relief
