// The real-mode address space as the intro sees it: conventional memory with
// a far heap for the run-time's allocations, and the VGA's window at A0000h.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/interfaces/byte_access.h"
#include "platform/vga/vga_adapter.h"

namespace relief {

class RealModeMemory final : public MemoryBus {
 public:
  static constexpr LinearAddress kConventionalBytes = kVideoWindowStart;
  // The program's own code and data sit below the far heap.
  static constexpr Segment kFarHeapStart = 0x1000;
  static constexpr Segment kFarHeapEnd = 0xA000;

  // The whole address space as byte access wants it: zero-filled memory,
  // FFh where nothing is mapped. The window at A0000h is the video memory of
  // the adapter built on video_window().
  static std::vector<MemoryByte> address_space();
  static MemoryByte* video_window(std::vector<MemoryByte>& space) { return space.data() + kVideoWindowStart; }

  RealModeMemory(std::vector<MemoryByte>& space, VgaAdapter& adapter, Segment far_heap_end = kFarHeapEnd);

  // A store below 1 MiB. Addresses with nothing behind them ignore it; one in
  // the first 64 KiB changes its copy above 1 MiB too; one to video memory is
  // the adapter's, charged as the machine charges it.
  void write(LinearAddress address, std::uint8_t value) override;

  // The intro's byte access: straight to conventional and video memory where
  // the machine does not charge for it, through read and write otherwise.
  ByteAccess byte_access() { return ByteAccess(*this, space_, adapter_.access_costs().video_store == 0); }

  // A zero-filled, paragraph-aligned block from the far heap; nothing when it
  // does not fit. Blocks are never released.
  std::optional<Segment> allocate(std::uint32_t bytes);

  // How many bytes from `address` on belong to one allocated block or to the
  // video window: the most that may be written there in one go.
  std::uint32_t writable_extent(LinearAddress address) const;

 private:
  struct Block {
    LinearAddress start;
    std::uint32_t size;
  };

  VgaAdapter& adapter_;
  Segment far_heap_end_;
  Segment next_free_ = kFarHeapStart;
  MemoryByte* space_;
  std::vector<Block> blocks_;
};

}  // namespace relief
