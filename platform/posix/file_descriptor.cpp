// Closing descriptors exactly once.
#include "platform/posix/file_descriptor.h"

#include <unistd.h>

#include <utility>

namespace relief {

FileDescriptor::~FileDescriptor() { close(); }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without this test, moving an object onto itself would close its own descriptor.
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

int FileDescriptor::release() { return std::exchange(fd_, -1); }

bool FileDescriptor::close() {
  if (fd_ < 0) return true;
  // release() sets fd_ to -1 before ::close runs, so a failed close is never repeated by the
  // destructor.
  return ::close(release()) == 0;
}

}  // namespace relief
