// setDacEntry, getDacEntry and waitRetrace: the intro's only port accesses.
#include "intro/phases.h"

namespace relief {

namespace {
using vga_port::kDacData;
using vga_port::kDacReadIndex;
using vga_port::kDacWriteIndex;
using vga_port::kInputStatus1;
using vga_port::kVerticalRetraceBit;

// Keeps the low eight bits, as a port takes one byte: 256 becomes 0 and -1 becomes 255.
std::uint8_t lowByte(std::int16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
}  // namespace

void setDacEntry(IntroState& state, std::int16_t& index, std::int16_t& red, std::int16_t& green,
                 std::int16_t& blue) {
  PortIo& ports = state.ports;
  // The index must go first, then red, green and blue in that order: the DAC tells the components
  // apart only by their sequence.
  ports.outPort(kDacWriteIndex, lowByte(index));
  ports.outPort(kDacData, lowByte(red));
  ports.outPort(kDacData, lowByte(green));
  ports.outPort(kDacData, lowByte(blue));
}

void getDacEntry(IntroState& state, std::int16_t& index, std::int16_t& red, std::int16_t& green,
                 std::int16_t& blue) {
  PortIo& ports = state.ports;
  // Reading has its own index port; the three reads that follow step through red, green and blue.
  ports.outPort(kDacReadIndex, lowByte(index));
  red = ports.inPort(kDacData);
  green = ports.inPort(kDacData);
  blue = ports.inPort(kDacData);
}

// Returns at the start of the count-th retrace; a count of 0 or less returns at once.
void waitRetrace(IntroState& state, std::int16_t& count) {
  PortIo& ports = state.ports;
  const std::int16_t passes = count;
  for (int pass = 1; pass <= passes; ++pass) {
    // Lets a retrace already under way run out first. Without this, one long retrace would satisfy
    // several passes.
    while ((ports.inPort(kInputStatus1) & kVerticalRetraceBit) != 0) {
    }
    while ((ports.inPort(kInputStatus1) & kVerticalRetraceBit) == 0) {
    }
  }
}

}  // namespace relief
