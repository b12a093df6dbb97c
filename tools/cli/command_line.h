// The conventions every relief-tool command keeps: one way to report a usage
// error, numbers and names checked as they are read, and the exit codes.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/closest_name.h"

namespace relief::tool {

// 0 success, 1 a failure with its message, 2 a usage error, 128 + N after
// stop signal N; the intro's own error report ends with 255.
inline constexpr int kUsageErrorExit = 2;
inline constexpr int kSignalExitBase = 128;
inline constexpr int kIntroReportExit = 255;

// An argument as messages quote it: 'text', cut short when long (nobody
// needs 300 digits read back).
std::string echoed(const std::string& text);

// Checks that an option's text is a whole number from `lowest` to `highest`,
// and says so in words when it is not.
CLI::Validator whole_number(std::int64_t lowest, std::int64_t highest);
// The same with no upper bound worth naming.
CLI::Validator whole_number_from(std::int64_t lowest);

// Checks that an option's text is one of `names` (or an alias of one, which
// it then becomes), and lists them when it is not; the names are what the
// option's value completes to.
CLI::Validator one_of(std::vector<std::string> names, std::map<std::string, std::string> aliases = {});

// Checks that `parse` takes an option's text, and says what it said of the
// text (a ToolError) when it does not.
CLI::Validator parsed_by(void (*parse)(const std::string&));

// --rating N: a 16-bit speed rating that replaces the probe's result.
void add_rating_option(CLI::App& command, std::optional<std::int16_t>& rating);

// After the intro's own error report (its text is the original's) over the
// logo in `directory`: one line on standard error that says what it means
// and which command explains it.
void advise_after_intro_report(const std::string& directory);

// Parses the command line and runs the chosen command; "help [COMMAND]" is
// "[COMMAND] --help". A usage error prints "relief-tool: <what>" and "see
// relief-tool CMD --help" on standard error and returns kUsageErrorExit; a
// failure of the command prints its message and returns 1; otherwise the
// command's own `exit_code`; an IntroReportError, its message, the advice
// and kIntroReportExit; an Interrupted, its message and kSignalExitBase + the signal.
int run_command_line(CLI::App& app, int argc, char** argv, const int& exit_code);

}  // namespace relief::tool
