// Writing what the terminal takes.
#include "platform/hosts/terminal/pending_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/hosts/terminal/terminal_session.h"

namespace relief {

// Keeps its place in `sent` between calls: if 60 of 100 bytes are taken, the next call offers the
// 40 from offset 60.
void PendingOutput::write_some(int fd) {
  while (!done()) {
    const ssize_t wrote = write(fd, bytes.data() + sent, bytes.size() - sent);
    if (wrote > 0) {
      sent += static_cast<std::size_t>(wrote);
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else if (wrote < 0 && errno == EAGAIN) {
      // The terminal is full for now, which is no failure: done() stays false while bytes remain.
      return;
    } else {
      throw TerminalError(std::string("the terminal is gone: ") + std::strerror(errno));
    }
  }
}

}  // namespace relief
