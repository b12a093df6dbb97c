// Bytes on their way to a terminal that takes them as it can, and the
// retrace whose picture they draw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace relief {

struct PendingOutput {
  std::string bytes;
  std::size_t sent = 0;
  std::optional<std::uint64_t> retrace;

  bool done() const { return sent == bytes.size(); }
  // Writes what `fd` (not blocking) takes now. Throws TerminalError when the
  // terminal is gone.
  void write_some(int fd);
};

}  // namespace relief
