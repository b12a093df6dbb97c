// What a command says beside its data: reports and progress on standard
// error, never on standard output (which carries a trace, an info report, a
// completion script or a picture), and none of it under -q/--quiet.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

namespace relief::tool {

class Reports {
 public:
  bool quiet() const { return quiet_; }
  // A line of the command's report, on standard error unless quiet.
  void say(const std::string& line) const;
  // "wrote NAME: SIZE, DETAILS": on a terminal only, so that a script's log
  // stays as it was, and unless quiet.
  void wrote(const std::filesystem::path& out, std::uint64_t bytes, const std::string& details) const;
  // Whether a progress bar is drawn: on a terminal, unless quiet.
  bool shows_progress() const;

 private:
  friend void add_quiet_option(CLI::App& command, Reports& reports);
  bool quiet_ = false;
};

// -q/--quiet: no report and no progress; warnings and errors are still said.
void add_quiet_option(CLI::App& command, Reports& reports);

// "1.4 MB", "874 kB", "812 bytes": decimal units, as file managers show them.
std::string size_in_words(std::uint64_t bytes);

// The size of the file at `path`; 0 when it cannot be read.
std::uint64_t file_size_of(const std::filesystem::path& path);

}  // namespace relief::tool
