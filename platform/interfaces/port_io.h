// The I/O port bus as the intro's own code reaches it (IN and OUT instructions).
#pragma once

#include <cstdint>

namespace relief {

class PortIo {
 public:
  virtual ~PortIo() = default;
  virtual std::uint8_t inPort(std::uint16_t port) = 0;
  virtual void outPort(std::uint16_t port, std::uint8_t value) = 0;
};

}  // namespace relief
