// The real-mode address space as the intro sees it: conventional memory with
// a far heap for the run-time's allocations, and the VGA's window at A0000h.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/interfaces/run_time_services.h"
#include "platform/vga/vga_adapter.h"

namespace relief {

using LinearAddress = std::uint32_t;

// Segment:offset to a 20-bit linear address (wrapping at 1 MiB, as with A20 off).
constexpr LinearAddress linear_address(Segment segment, std::uint16_t offset) {
  return ((static_cast<LinearAddress>(segment) << 4) + offset) & 0xFFFFF;
}

class RealModeMemory {
 public:
  static constexpr LinearAddress kConventionalBytes = 0xA0000;
  static constexpr LinearAddress kVideoWindowStart = 0xA0000;
  // The program's own code and data sit below the far heap.
  static constexpr Segment kFarHeapStart = 0x1000;
  static constexpr Segment kFarHeapEnd = 0xA000;

  explicit RealModeMemory(VgaAdapter& adapter, Segment far_heap_end = kFarHeapEnd);

  // Addresses with nothing behind them read as FFh and ignore writes.
  std::uint8_t read(LinearAddress address) const;
  void write(LinearAddress address, std::uint8_t value);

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
  std::vector<std::uint8_t> conventional_;
  std::vector<Block> blocks_;
};

}  // namespace relief
