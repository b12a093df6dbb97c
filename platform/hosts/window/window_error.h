// The error the window host reports: a clear message, a non-zero exit.
#pragma once

#include <stdexcept>

namespace relief {

// The window could not be made or drawn.
class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace relief
