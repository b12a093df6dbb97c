// Single-byte access relative to one base segment, as the run-time gives it
// to the intro: concrete and inline, so that the compiler sees each peek and
// poke whole. The base is an index into one flat real-mode memory whose
// window at A0000h is the adapter's video memory. Only the stores that the
// machine charges for, and those that must change two bytes (the wrapped
// first 64 KiB) or none (unmapped space), go to the memory bus.
#pragma once

#include <cstdint>

namespace relief {

// A real-mode paragraph number: linear address = segment * 16 + offset.
using Segment = std::uint16_t;
using LinearAddress = std::uint32_t;

inline constexpr Segment kVideoSegment = 0xA000;
inline constexpr LinearAddress kVideoWindowStart = 0xA0000;  // conventional memory ends here
inline constexpr LinearAddress kVideoWindowEnd = 0xB0000;

// Segment:offset to a 20-bit linear address (wrapping at 1 MiB, as with A20 off).
constexpr LinearAddress linear_address(Segment segment, std::uint16_t offset) {
  return ((static_cast<LinearAddress>(segment) << 4) + offset) & 0xFFFFF;
}

// One byte of the emulated machine's memory. A type of its own rather than a
// character type, so that a store to it may alias only memory bytes: the
// intro's own variables stay in registers across its pokes.
enum class MemoryByte : std::uint8_t {};

// The machine behind the direct path: the stores it does not make itself.
class MemoryBus {
 public:
  virtual ~MemoryBus() = default;
  virtual void write(LinearAddress address, std::uint8_t value) = 0;
};

// Every linear address a segment and an offset can form, up to FFFF:FFFF
// (10FFEFh): the memory behind byte access holds them all, so that a peek
// needs no test. With A20 off the 64 KiB above 1 MiB are the first 64 KiB
// again; the space between the video window and 1 MiB is unmapped and holds
// FFh.
inline constexpr LinearAddress kAddressSpaceBytes = 0x110000;
inline constexpr LinearAddress kWrapAddress = 0x100000;
inline constexpr LinearAddress kWrappedBytes = 0x10000;

// A small value: each run-time holds its own (a decorator's reaches the same
// memory and bus), and the intro's hottest loops hold one for their length,
// so that the compiler keeps it in registers.
class ByteAccess {
 public:
  // `memory` holds the whole address space, kAddressSpaceBytes, with the
  // adapter's video memory at A0000h. Stores go straight to it from 10000h up
  // to the end of conventional memory, and on through the video window when
  // `direct_video_stores` (a machine that does not charge for them); the rest
  // take the bus, which keeps the wrapped copy and the unmapped space right.
  ByteAccess(MemoryBus& bus, MemoryByte* memory, bool direct_video_stores)
      : bus_(&bus),
        memory_(memory),
        direct_end_(direct_video_stores ? kVideoWindowEnd : kVideoWindowStart) {
    setByteAccessBase(0);
  }

  // Resolves the base once: a pointer to its first byte, and how many bytes
  // from it on take direct stores (none below 10000h).
  void setByteAccessBase(Segment base) {
    base_segment_ = base;
    const LinearAddress address = LinearAddress{base} << 4;
    base_ = memory_ + address;
    direct_limit_ =
        address >= kWrappedBytes ? static_cast<std::int32_t>(direct_end_) - static_cast<std::int32_t>(address) : 0;
  }
  Segment byteAccessBase() const { return base_segment_; }

  // Reads run on from a block into whatever follows it.
  std::uint8_t peekByte(std::uint16_t offset) const { return static_cast<std::uint8_t>(base_[offset]); }

  // Every poke is a store of its own (a device write in video memory), which
  // no optimiser may merge or drop.
  void pokeByte(std::uint16_t offset, std::uint8_t value) {
    if (offset < direct_limit_) [[likely]] {
      *static_cast<volatile MemoryByte*>(base_ + offset) = MemoryByte{value};
      return;
    }
    store_through_bus(*bus_, linear_address(base_segment_, offset), value);
  }

  MemoryBus& bus() const { return *bus_; }
  MemoryByte* memory() const { return memory_; }

 private:
  // Kept out of line, so that the intro's loops carry none of the bus's code.
  [[gnu::noinline, gnu::cold]] static void store_through_bus(MemoryBus& bus, LinearAddress address,
                                                             std::uint8_t value) {
    bus.write(address, value);
  }

  MemoryBus* bus_;
  MemoryByte* memory_;
  // Where direct stores end.
  LinearAddress direct_end_;
  Segment base_segment_ = 0;
  MemoryByte* base_ = nullptr;
  std::int32_t direct_limit_ = 0;
};

}  // namespace relief
