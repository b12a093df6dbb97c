// Shared pieces of the command-line tool.
#include "tools/tool_support.h"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace relief::tool {

// Gives a path's extension in lower case, and opens the folder that the intro reads from.
std::string lowercase_extension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  // Taking an unsigned char keeps bytes above 127 from reaching std::tolower as negative values,
  // which is undefined.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

FileDescriptor open_logo_directory(const std::string& path) {
  // O_DIRECTORY makes a plain file fail here too.
  FileDescriptor fd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.is_open()) throw ToolError("cannot open folder '" + path + "': " + std::strerror(errno));
  return fd;
}

}  // namespace relief::tool
