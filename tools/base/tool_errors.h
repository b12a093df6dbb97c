// The tool's errors, which every layer of it throws, and the small helpers
// of its messages.
#pragma once

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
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

// The digits of `magnitude` with its thousands marked, after a minus when `negative`.
std::string grouped_digits(std::uintmax_t magnitude, bool negative);

// A number with its thousands marked, as the reports write numbers: "64,000", "-32,768".
template <std::integral Number>
std::string thousands(Number number) {
  if constexpr (std::is_signed_v<Number>) {
    const auto magnitude = static_cast<std::uintmax_t>(number);
    return grouped_digits(number < 0 ? 0 - magnitude : magnitude, number < 0);
  } else {
    return grouped_digits(number, false);
  }
}

// A file name's extension with its dot, in lower case: "x.MP4" is a ".mp4".
std::string lowercase_extension(const std::filesystem::path& path);

// Throws Interrupted once a stop signal has come.
void throw_if_stopped(StopSignals& stop);

}  // namespace relief::tool
