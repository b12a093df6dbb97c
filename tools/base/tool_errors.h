// The tool's errors, which every layer of it throws, and the small helpers
// of its messages.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "platform/posix/signals.h"
#include "tools/base/tool_error.h"

namespace relief::tool {

// The intro's run ended in its own error report (already written) over the
// logo in `directory`: the command ends with the report's exit code, 255, and
// a word of advice.
class IntroReportError : public ToolError {
 public:
  IntroReportError(const std::string& what, std::string directory)
      : ToolError(what), directory_(std::move(directory)) {}
  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
};

// A name as messages show it: 'logo.bin'.
std::string quoted(const std::filesystem::path& path);

// A file name's extension with its dot, in lower case: "x.MP4" is a ".mp4".
std::string lowercase_extension(const std::filesystem::path& path);

// Throws "interrupted; nothing was written" once a stop signal has come.
void throw_if_stopped(StopSignals& stop);

}  // namespace relief::tool
