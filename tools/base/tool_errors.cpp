// The helpers of the tool's messages.
#include "tools/base/tool_errors.h"

#include <algorithm>
#include <cctype>

namespace relief::tool {

// Builds the pieces of text that the tool's messages share and, in throw_if_stopped, turns a stop
// signal that has come into an exception.
std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

std::string exists_message(const std::filesystem::path& path) {
  return quoted(path) + " exists already (use --force to replace it)";
}

std::string grouped_digits(std::uintmax_t magnitude, bool negative) {
  const std::string digits = std::to_string(magnitude);
  std::string grouped = negative ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever a multiple of three digits is left: 64000 gets it at i = 2, and i >
    // 0 keeps 100 from becoming ",100".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string lowercase_extension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

void throw_if_stopped(StopSignals& stop) {
  if (stop.requested()) throw Interrupted(stop.signal_number());
}

}  // namespace relief::tool
