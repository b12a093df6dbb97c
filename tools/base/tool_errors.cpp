// The helpers of the tool's messages.
#include "tools/base/tool_errors.h"

#include <algorithm>
#include <cctype>

namespace relief::tool {

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string lowercase_extension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

void throw_if_stopped(StopSignals& stop) {
  if (stop.requested()) throw ToolError("interrupted; nothing was written");
}

}  // namespace relief::tool
