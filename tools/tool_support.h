// Pieces that every relief-tool command shares.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/posix/file_descriptor.h"

namespace relief::tool {

// A failure that the tool reports as "relief-tool: <message>" with exit code 1.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The folder that plays the intro's current directory.
FileDescriptor open_logo_directory(const std::string& path);

}  // namespace relief::tool
