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

#include "tools/cli/tool_support.h"

namespace relief::tool {

namespace {

// Long arguments are cut in messages: nobody needs 300 digits read back.
constexpr std::size_t kLongestEcho = 24;
// Suggestions are for slips of the keyboard, not guesses.
constexpr std::size_t kMostEdits = 2;

std::string echo(const std::string& text) {
  if (text.size() <= kLongestEcho) return "'" + text + "'";
  return "'" + text.substr(0, kLongestEcho) + "...'";
}

std::string with_thousands(std::int64_t number) {
  const std::string digits = std::to_string(number < 0 ? -number : number);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return (number < 0 ? "-" : "") + grouped;
}

CLI::Validator whole_number_check(std::int64_t lowest, std::int64_t highest, const std::string& wanted,
                                  const std::string& range) {
  return CLI::Validator(
      [lowest, highest, wanted](std::string& text) -> std::string {
        std::int64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (error == std::errc{} && stop == end && value >= lowest && value <= highest) return "";
        return "must be " + wanted + ", not " + echo(text);
      },
      range);
}

// Edits (insertions, deletions, changes, swaps of neighbours) from one text to the other.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      const bool swapped = i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1];
      if (swapped) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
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

// A first word that names no command, said before CLI11 calls it a stray argument.
std::optional<std::string> unknown_command(CLI::App& app, int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return std::nullopt;
  const std::string typed = argv[1];
  const std::vector<std::string> names = command_names(app);
  if (std::find(names.begin(), names.end(), typed) != names.end()) return std::nullopt;
  return "unknown command " + echo(typed) + did_you_mean(typed, names);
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
      return "unknown option " + echo(name) + " for '" + command->get_name() + "'" +
             did_you_mean(name, option_names(*command));
    }
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !left_over.empty()) {
    return "unexpected argument " + echo(left_over.front());
  }
  return error.what();
}

}  // namespace

CLI::Validator whole_number(std::int64_t lowest, std::int64_t highest) {
  return whole_number_check(lowest, highest,
                            "a whole number from " + with_thousands(lowest) + " to " + with_thousands(highest),
                            std::to_string(lowest) + " to " + std::to_string(highest));
}

CLI::Validator whole_number_from(std::int64_t lowest) {
  return whole_number_check(lowest, std::numeric_limits<std::int64_t>::max(),
                            "a whole number, " + with_thousands(lowest) + " or more",
                            std::to_string(lowest) + " or more");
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
        return "must be " + listed + ", not " + echo(text) + did_you_mean(text, names);
      },
      "");
}

void add_rating_option(CLI::App& command, std::optional<std::int16_t>& rating) {
  command
      .add_option("--rating", rating,
                  "Use this speed rating instead of the probe's: 14 or less, no sweep; 15 to 33, a sweep without "
                  "waits; 34 or more, one retrace per sweep frame")
      ->type_name("N")
      ->check(whole_number(std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

std::optional<std::string> closest_name(std::string_view typed, std::span<const std::string> names) {
  std::optional<std::string> best;
  std::size_t best_edits = kMostEdits + 1;
  for (const std::string& name : names) {
    const std::size_t edits = edit_distance(typed, name);
    if (edits < best_edits && 2 * edits < std::max(typed.size(), name.size())) {
      best = name;
      best_edits = edits;
    }
  }
  return best;
}

int run_command_line(CLI::App& app, int argc, char** argv, const int& exit_code) {
  if (const std::optional<std::string> unknown = unknown_command(app, argc, argv)) return usage_error(app, *unknown);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end the parse the same way, with exit code 0.
    if (error.get_exit_code() == 0) return app.exit(error);
    return usage_error(app, explained(app, error));
  } catch (const UsageError& error) {
    return usage_error(app, error.what());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", app.get_name().c_str(), error.what());
    return 1;
  }
  // What a command printed counts only once it is out: a full disk or a
  // closed standard output is a failure, not a success.
  if (!standard_output_written()) {
    std::fprintf(stderr, "%s: cannot write to standard output: %s\n", app.get_name().c_str(), std::strerror(errno));
    return 1;
  }
  return exit_code;
}

}  // namespace relief::tool
