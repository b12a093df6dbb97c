// Conventional memory, the far heap and the route to video memory.
#include "platform/dos/real_mode_memory.h"

#include <algorithm>

namespace relief {

namespace {
// Routes stores by address and hands out far-heap blocks, all over one flat byte array that the
// caller owns and must keep alive. Stores below the video window go to the array, those inside it
// to the adapter. allocate only ever moves next_free_ upward and records each block;
// writable_extent searches that record to tell a loader how far it may write.
constexpr std::uint8_t kUnmappedByte = 0xFF;
bool in_video_window(LinearAddress address) { return address >= kVideoWindowStart && address < kVideoWindowEnd; }
}  // namespace

std::vector<MemoryByte> RealModeMemory::address_space() {
  std::vector<MemoryByte> space(kAddressSpaceBytes, MemoryByte{0});
  // Bytes from kWrapAddress on stay zero, matching the low memory they mirror.
  std::fill(space.begin() + kVideoWindowEnd, space.begin() + kWrapAddress, MemoryByte{kUnmappedByte});
  return space;
}

RealModeMemory::RealModeMemory(std::vector<MemoryByte>& space, VgaAdapter& adapter, Segment far_heap_end)
    : adapter_(adapter),
      // The heap never reaches into the video window nor ends before it starts.
      far_heap_end_(std::clamp(far_heap_end, kFarHeapStart, kFarHeapEnd)),
      space_(space.data()) {}

void RealModeMemory::write(LinearAddress address, std::uint8_t value) {
  if (address < kConventionalBytes) {
    space_[address] = MemoryByte{value};
    if (address < kWrappedBytes) space_[address + kWrapAddress] = MemoryByte{value};
  } else if (in_video_window(address)) {
    adapter_.store_video_byte(static_cast<std::uint16_t>(address - kVideoWindowStart), value);
  }
}

std::optional<Segment> RealModeMemory::allocate(std::uint32_t bytes) {
  // Rounds up to whole 16-byte paragraphs: 17 bytes take 2, 64,000 take 4,000.
  const std::uint32_t paragraphs = (bytes + 15) / 16;
  if (paragraphs > static_cast<std::uint32_t>(far_heap_end_ - next_free_)) return std::nullopt;
  const Segment segment = next_free_;
  next_free_ = static_cast<Segment>(next_free_ + paragraphs);
  const LinearAddress start = linear_address(segment, 0);
  std::fill_n(space_ + start, bytes, MemoryByte{0});
  // Records the size asked for, not the rounded one, so the padding after a block does not count
  // as writable.
  blocks_.push_back(Block{start, bytes});
  return segment;
}

std::uint32_t RealModeMemory::writable_extent(LinearAddress address) const {
  if (in_video_window(address)) return kVideoWindowEnd - address;
  for (const Block& block : blocks_) {
    if (address >= block.start && address < block.start + block.size) {
      return block.start + block.size - address;
    }
  }
  // Nothing allocated here, so a load of even one byte is refused.
  return 0;
}

}  // namespace relief
