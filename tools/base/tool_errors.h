// The tool's errors, which every layer of it throws, and the small helpers
// of its messages.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/posix/signals.h"

namespace relief::tool {

// A failure that the tool reports as "relief-tool: <message>" with exit code 1.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A request that makes no sense whatever the files hold (an output name with
// no known format, an odd scale for video): reported as a usage error, exit 2.
class UsageError : public ToolError {
 public:
  using ToolError::ToolError;
};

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
