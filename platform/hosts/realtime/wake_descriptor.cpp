// A wake-up descriptor on an eventfd.
#include "platform/hosts/realtime/wake_descriptor.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace relief {

WakeDescriptor::WakeDescriptor() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (!fd_.is_open()) throw std::system_error(errno, std::generic_category(), "cannot make a wake-up descriptor");
}

void WakeDescriptor::poke() const {
  const std::uint64_t one = 1;
  // Only fails when the counter is full, and then it is readable already.
  [[maybe_unused]] const ssize_t wrote = write(fd_.get(), &one, sizeof one);
}

void WakeDescriptor::drain() const {
  std::uint64_t count = 0;
  [[maybe_unused]] const ssize_t got = read(fd_.get(), &count, sizeof count);
}

}  // namespace relief
