// Reports on standard error, -q and sizes in words.
#include "tools/cli/reports.h"

#include <unistd.h>

#include <cstdio>
#include <system_error>

namespace relief::tool {

// Prints a command's messages on standard error and puts file sizes into words for them. Reports
// holds one quiet flag, which add_quiet_option ties to the command line; say obeys that flag
// alone, while wrote and shows_progress also want a terminal.
void Reports::say(const std::string& line) const {
  if (!quiet_) std::fprintf(stderr, "%s\n", line.c_str());
}

void Reports::wrote(const std::filesystem::path& out, std::uint64_t bytes, const std::string& details) const {
  if (quiet_ || isatty(STDERR_FILENO) != 1) return;
  std::fprintf(stderr, "wrote %s: %s%s%s\n", out.c_str(), size_in_words(bytes).c_str(), details.empty() ? "" : ", ",
               details.c_str());
}

bool Reports::shows_progress() const { return !quiet_ && isatty(STDERR_FILENO) == 1; }

void add_quiet_option(CLI::App& command, Reports& reports) {
  // CLI11 keeps a reference to quiet_ and sets it during parsing, so `reports` must outlive the
  // parse.
  command.add_flag("-q,--quiet", reports.quiet_, "Say nothing but warnings and errors: no report, no progress bar");
}

std::string size_in_words(std::uint64_t bytes) {
  char text[32];
  if (bytes >= 1'000'000) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  } else if (bytes >= 1'000) {
    std::snprintf(text, sizeof text, "%.0f kB", static_cast<double>(bytes) / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  }
  return text;
}

std::uint64_t file_size_of(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code overload reports failure without throwing, so a missing file yields 0, the same
  // as an empty one.
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

}  // namespace relief::tool
