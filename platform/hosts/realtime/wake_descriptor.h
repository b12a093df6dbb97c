// A descriptor that poll sees readable once poked, until it is drained: how
// one thread wakes another that waits on descriptors.
#pragma once

#include "platform/posix/file_descriptor.h"

namespace relief {

class WakeDescriptor {
 public:
  // Throws std::system_error when none can be made.
  WakeDescriptor();

  int fd() const { return fd_.get(); }
  void poke() const;
  void drain() const;

 private:
  FileDescriptor fd_;
};

}  // namespace relief
