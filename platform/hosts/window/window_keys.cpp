// Window keys on an eventfd, so that a key wait can poll them together with
// the terminal.
#include "platform/hosts/window/window_keys.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace relief {

WindowKeys::WindowKeys() : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!wake_.is_open()) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void WindowKeys::press() {
  presses_.fetch_add(1);
  wake();
}

void WindowKeys::close() {
  closed_.store(true);
  wake();
}

void WindowKeys::wake() {
  const std::uint64_t one = 1;
  // Only fails when the counter is full, and then it is readable already.
  [[maybe_unused]] const ssize_t wrote = write(wake_.get(), &one, sizeof one);
}

void WindowKeys::clear_wake() {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = read(wake_.get(), &count, sizeof count);
}

}  // namespace relief
