// The DAC colour registers.
//   3C7h write: read index; the next three reads of 3C9h return red, green, blue.
//   3C8h write: write index; the next three writes to 3C9h set red, green, blue.
//   3C9h read/write: data; after blue the index moves to the next entry (wraps at 256).
// Each level is 6 bits: the DAC keeps the low 6 bits of every write.
#include "platform/vga/vga_adapter.h"

namespace relief {

namespace {
constexpr std::uint8_t kLevelMask = 0x3F;
}

void VgaAdapter::write_p3c7(std::uint8_t value) {
  dac_read_index_ = value;
  dac_read_component_ = 0;
}

void VgaAdapter::write_p3c8(std::uint8_t value) {
  dac_write_index_ = value;
  dac_write_component_ = 0;
}

void VgaAdapter::write_p3c9(std::uint8_t value) {
  dac_[dac_write_index_ * 3u + dac_write_component_] = value & kLevelMask;
  if (++dac_write_component_ == 3) {
    dac_write_component_ = 0;
    ++dac_write_index_;
  }
}

std::uint8_t VgaAdapter::read_p3c9() {
  const std::uint8_t level = dac_[dac_read_index_ * 3u + dac_read_component_];
  if (++dac_read_component_ == 3) {
    dac_read_component_ = 0;
    ++dac_read_index_;
  }
  return level;
}

}  // namespace relief
