// Pieces that every relief-tool command shares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/posix/file_descriptor.h"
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

// A stop signal ended the command before its output was in place: reported
// as "interrupted; nothing was written", exit 128 + the signal, as a shell
// reports a command that the signal ended.
class Interrupted : public ToolError {
 public:
  explicit Interrupted(int signal) : ToolError("interrupted; nothing was written"), signal_(signal) {}
  int signal_number() const { return signal_; }

 private:
  int signal_;
};

// A name as messages show it: 'logo.bin'.
std::string quoted(const std::filesystem::path& path);

// "'NAME' exists already (use --force to replace it)": what every refused output says.
std::string exists_message(const std::filesystem::path& path);

// A number with its thousands marked, as the reports write numbers: "64,000", "-32,768".
std::string with_thousands(std::int64_t number);

// A file name's extension with its dot, in lower case: "x.MP4" is a ".mp4".
std::string lowercase_extension(const std::filesystem::path& path);

// The folder that plays the intro's current directory. Like the intro's
// current directory it needs only search permission.
FileDescriptor open_logo_directory(const std::string& path);

// Flushes and closes standard output; false (errno set) when anything
// written to it was lost.
bool standard_output_written();

// Throws Interrupted once a stop signal has come.
void throw_if_stopped(StopSignals& stop);

}  // namespace relief::tool
