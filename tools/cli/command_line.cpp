// Usage errors, suggestions and number checks for relief-tool.
#include "tools/cli/command_line.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <numeric>
#include <vector>

#include "tools/base/tool_errors.h"
#include "tools/cli/completion_hints.h"

namespace relief::tool {

namespace {

// Long arguments are cut in messages: nobody needs 300 digits read back.
constexpr std::size_t kLongestEcho = 24;

// The option's help says its range in words; CLI11's "N:1 to 8" beside the name would say it twice.
CLI::Validator whole_number_check(std::int64_t lowest, std::int64_t highest, const std::string& wanted) {
  return CLI::Validator(
      [lowest, highest, wanted](std::string& text) -> std::string {
        std::int64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (error == std::errc{} && stop == end && value >= lowest && value <= highest) return "";
        return "must be " + wanted + ", not " + echoed(text);
      },
      "");
}

std::vector<std::string> command_names(CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* command : app.get_subcommands([](CLI::App*) { return true; })) {
    names.push_back(command->get_name());
  }
  return names;
}

std::vector<std::string> option_names(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// The command whose options were being read when the error came.
const CLI::App* command_being_parsed(const CLI::App& app) {
  const std::vector<CLI::App*> parsed = app.get_subcommands();
  return parsed.empty() ? nullptr : parsed.back();
}

int usage_error(const CLI::App& app, const std::string& what) {
  const CLI::App* command = command_being_parsed(app);
  const std::string help = command != nullptr ? app.get_name() + " " + command->get_name() : app.get_name();
  std::fprintf(stderr, "%s: %s\nsee %s --help\n", app.get_name().c_str(), what.c_str(), help.c_str());
  return kUsageErrorExit;
}

std::string did_you_mean(std::string_view typed, std::span<const std::string> names) {
  const std::optional<std::string> closest = closest_name(typed, names);
  return closest ? "; did you mean '" + *closest + "'?" : "";
}

std::optional<std::string> unknown_command_name(CLI::App& app, const std::string& typed) {
  const std::vector<std::string> names = command_names(app);
  if (std::find(names.begin(), names.end(), typed) != names.end()) return std::nullopt;
  return "unknown command " + echoed(typed) + did_you_mean(typed, names);
}

// A first word that names no command or global option, said before CLI11
// calls it a stray argument or asks for a command.
std::optional<std::string> unknown_first_word(CLI::App& app, const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return std::nullopt;
  const std::string& typed = arguments[1];
  if (typed == "help") return std::nullopt;
  if (!typed.starts_with("-")) return unknown_command_name(app, typed);
  if (typed == "-h" || typed == "-") return std::nullopt;
  const std::string name = typed.substr(0, typed.find('='));
  const std::vector<std::string> names = option_names(app);
  if (std::find(names.begin(), names.end(), name) != names.end()) return std::nullopt;
  return "unknown option " + echoed(name) + did_you_mean(name, names);
}

// "help" and "help COMMAND", as "--help" and "COMMAND --help" say them.
std::vector<std::string> with_help_spelled_out(CLI::App& app, std::vector<std::string> arguments) {
  if (arguments.size() < 2 || arguments[1] != "help") return arguments;
  if (arguments.size() > 3) throw UsageError("help takes at most one command, not " + echoed(arguments[3]));
  if (arguments.size() == 2) return {arguments[0], "--help"};
  if (const std::optional<std::string> unknown = unknown_command_name(app, arguments[2])) throw UsageError(*unknown);
  return {arguments[0], arguments[2], "--help"};
}

// Parses the words and runs the chosen command's callback.
void parse_words(CLI::App& app, std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  app.parse(static_cast<int>(argv.size()), argv.data());
}

// CLI11's message, said the way the rest of the tool speaks.
std::string explained(CLI::App& app, const CLI::ParseError& error) {
  const CLI::App* command = command_being_parsed(app);
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr && command == nullptr) {
    const std::vector<std::string> names = command_names(app);
    return "name a command: " +
           std::accumulate(std::next(names.begin()), names.end(), names.front(),
                           [](std::string all, const std::string& name) { return std::move(all) + ", " + name; });
  }
  // A mistyped option also leaves the one it stood for missing: name the cause.
  const std::vector<std::string> left_over = app.remaining(true);
  if (command != nullptr) {
    for (const std::string& argument : left_over) {
      if (!argument.starts_with("-") || argument == "-") continue;
      const std::string name = argument.substr(0, argument.find('='));
      return "unknown option " + echoed(name) + " for '" + command->get_name() + "'" +
             did_you_mean(name, option_names(*command));
    }
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !left_over.empty()) {
    return "unexpected argument " + echoed(left_over.front());
  }
  return error.what();
}

// Flushes and closes standard output; false (errno set) when anything
// written to it was lost.
bool standard_output_written() {
  const bool flushed = std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  const int flush_error = errno;
  // A command that printed nothing to a closed standard output lost nothing.
  const bool closed = std::fclose(stdout) == 0 || errno == EBADF;
  if (!flushed) errno = flush_error;
  return flushed && closed;
}

// What a command printed counts only once it is out: a full disk or a
// closed standard output is a failure, not a success.
int output_checked(const CLI::App& app, int exit_code) {
  if (standard_output_written()) return exit_code;
  std::fprintf(stderr, "%s: cannot write to standard output: %s\n", app.get_name().c_str(), std::strerror(errno));
  return 1;
}

}  // namespace

std::string echoed(const std::string& text) {
  if (text.size() <= kLongestEcho) return "'" + text + "'";
  return "'" + text.substr(0, kLongestEcho) + "...'";
}

void advise_after_intro_report(const std::string& directory) {
  std::fprintf(stderr,
               "relief-tool: that is the intro's own error report: it could not use the logo in '%s'; "
               "'relief-tool info --dir %s' says why\n",
               directory.c_str(), directory.c_str());
}

CLI::Validator whole_number(std::int64_t lowest, std::int64_t highest) {
  return whole_number_check(lowest, highest, "a whole number from " + thousands(lowest) + " to " + thousands(highest));
}

CLI::Validator whole_number_from(std::int64_t lowest) {
  return whole_number_check(lowest, std::numeric_limits<std::int64_t>::max(),
                            "a whole number, " + thousands(lowest) + " or more");
}

CLI::Validator one_of(std::vector<std::string> names, std::map<std::string, std::string> aliases) {
  std::string listed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    listed += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  }
  return CLI::Validator(
      [names, aliases, listed](std::string& text) -> std::string {
        if (const auto alias = aliases.find(text); alias != aliases.end()) text = alias->second;
        if (std::find(names.begin(), names.end(), text) != names.end()) return "";
        return "must be " + listed + ", not " + echoed(text) + did_you_mean(text, names);
      },
      "", completes_words(names).get_name());
}

CLI::Validator parsed_by(void (*parse)(const std::string&)) {
  return CLI::Validator(
      [parse](std::string& text) -> std::string {
        try {
          parse(text);
        } catch (const ToolError& error) {
          return error.what();
        }
        return "";
      },
      "");
}

void add_rating_option(CLI::App& command, std::optional<std::int16_t>& rating) {
  // The help says the ranges that matter; the 16-bit bounds are for the error alone.
  command
      .add_option("--rating", rating,
                  "Use this speed rating instead of the probe's: 14 or less, no sweep; 15 to 33, a sweep without "
                  "waits; 34 or more, one retrace per sweep frame")
      ->type_name("N")
      ->check(whole_number(std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

int run_command_line(CLI::App& app, int argc, char** argv, const int& exit_code) {
  const std::vector<std::string> typed(argv, argv + argc);
  if (const std::optional<std::string> unknown = unknown_first_word(app, typed)) return usage_error(app, *unknown);
  try {
    parse_words(app, with_help_spelled_out(app, typed));
  } catch (const CLI::ParseError& error) {
    // --help and --version end the parse the same way, with exit code 0,
    // once what they print is out.
    if (error.get_exit_code() == 0) return app.exit(error) == 0 ? output_checked(app, 0) : 1;
    return usage_error(app, explained(app, error));
  } catch (const UsageError& error) {
    return usage_error(app, error.what());
  } catch (const Interrupted& error) {
    std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), error.what());
    return kSignalExitBase + error.signal_number();
  } catch (const IntroReportError& error) {
    std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), error.what());
    advise_after_intro_report(error.directory());
    return kIntroReportExit;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), error.what());
    return 1;
  }
  return output_checked(app, exit_code);
}

}  // namespace relief::tool
