// Shared pieces of the command-line tool.
#include "tools/cli/tool_support.h"

#include <fcntl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace relief::tool {

// Holds small helpers for messages, the logo folder, standard output and stop signals. They share
// no state; open_logo_directory and throw_if_stopped fail by throwing, while
// standard_output_written returns false and leaves the reason in errno.
std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string exists_message(const std::filesystem::path& path) {
  return quoted(path) + " exists already (use --force to replace it)";
}

std::string with_thousands(std::int64_t number) {
  const std::string digits = std::to_string(number < 0 ? -number : number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where a multiple of three digits remains: in 64000 that is before index 2.
    // Testing i keeps one from the front of 640000.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return (number < 0 ? "-" : "") + grouped;
}

std::string lowercase_extension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

FileDescriptor open_logo_directory(const std::string& path) {
  FileDescriptor fd(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.is_open()) throw ToolError("cannot open folder '" + path + "': " + std::strerror(errno));
  return fd;
}

bool standard_output_written() {
  const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  // Saved because fclose may overwrite errno, and the earlier failure is the one to report.
  const int flush_error = errno;
  // A command that printed nothing to a closed standard output lost nothing.
  const bool closed = std::fclose(stdout) == 0 || errno == EBADF;
  if (!flushed) errno = flush_error;
  return flushed && closed;
}

void throw_if_stopped(StopSignals& stop) {
  if (stop.requested()) throw Interrupted(stop.signal_number());
}

}  // namespace relief::tool
