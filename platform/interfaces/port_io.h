// The I/O port bus as the intro's own code reaches it (IN and OUT instructions).
#pragma once

#include <cstdint>

namespace relief {

// The VGA ports the intro uses.
namespace vga_port {
inline constexpr std::uint16_t kDacReadIndex = 0x3C7;   // write: entry the next three 3C9h reads return
inline constexpr std::uint16_t kDacWriteIndex = 0x3C8;  // write: entry the next three 3C9h writes set
inline constexpr std::uint16_t kDacData = 0x3C9;        // red, green, blue in turn
inline constexpr std::uint16_t kInputStatus1 = 0x3DA;   // read: bit 3 set during vertical retrace
inline constexpr std::uint8_t kVerticalRetraceBit = 0x08;
}  // namespace vga_port

class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual std::uint8_t inPort(std::uint16_t port) = 0;
  virtual void outPort(std::uint16_t port, std::uint8_t value) = 0;
};

}  // namespace relief
