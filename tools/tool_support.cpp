// Shared pieces of the command-line tool.
#include "tools/tool_support.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace relief::tool {

FileDescriptor open_logo_directory(const std::string& path) {
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.is_open()) throw ToolError("cannot open folder '" + path + "': " + std::strerror(errno));
  return fd;
}

}  // namespace relief::tool
