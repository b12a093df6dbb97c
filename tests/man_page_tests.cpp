// The manual pages against the programs: every command and option that
// relief-tool's help lists has its entry in relief-tool(1), every entry there
// is an option the command takes, and both pages carry the program's version.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace relief {
namespace {

using Options = std::set<std::string>;

// The pages are read as roff source from the source tree, not as installed or formatted pages, so
// the parsing below depends on how the macros are laid out.
const std::string kManDir = std::string(RELIEF_SOURCE_DIR) + "/docs/man";

// A failing exit code marks the test as failed but doesn't stop it; the caller still gets whatever
// was printed.
std::string help_of(const std::vector<std::string>& arguments) {
  const test::ChildResult result = test::run_tool(arguments, RELIEF_SOURCE_DIR);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return result.out;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> man_lines(const std::string& page) {
  std::ifstream file(kManDir + "/" + page);
  EXPECT_TRUE(file) << page;
  std::ostringstream text;
  text << file.rdbuf();
  return lines_of(text.str());
}

// The commands under "Subcommands:" in the top-level help.
std::vector<std::string> help_commands() {
  std::vector<std::string> commands;
  bool listed = false;
  // Exactly two spaces and then a lower-case word: deeper-indented continuation lines and options,
  // which start with a dash, don't match.
  static const std::regex kCommand(R"(^  ([a-z]+)\s)");
  for (const std::string& line : lines_of(help_of({"--help"}))) {
    if (line == "Subcommands:") listed = true;
    std::smatch match;
    if (listed && std::regex_search(line, match, kCommand)) commands.push_back(match[1]);
  }
  return commands;
}

// The long options a command's help lists, --help aside.
Options help_options(const std::string& command) {
  Options options;
  // Skips a short form such as "-h," and captures the long name up to the first other character,
  // so a value placeholder after it is left out.
  static const std::regex kOption(R"(^  (?:-[a-z],)?(--[a-z][a-z-]*))");
  for (const std::string& line : lines_of(help_of({command, "--help"}))) {
    std::smatch match;
    if (std::regex_search(line, match, kOption) && match[1] != "--help") options.insert(match[1]);
  }
  return options;
}

// The options named in the tags (the line after each .TP) of each command's
// section (.SS) under COMMANDS.
std::map<std::string, Options> man_options() {
  std::map<std::string, Options> commands;
  // Roff writes a dash as \-, so --dir stands in the page as \-\-dir. Dashes inside a name are
  // escaped too and are turned back before the name is stored.
  static const std::regex kOption(R"(\\-\\-([a-z][a-z\\-]*))");
  bool in_commands = false;
  std::string command;
  bool tag_next = false;
  for (const std::string& line : man_lines("relief-tool.1")) {
    if (line.starts_with(".SH")) in_commands = line == ".SH COMMANDS";
    if (!in_commands) continue;
    if (line.starts_with(".SS ")) {
      command = line.substr(4);
      // Creates the entry even if no option follows, so a command without options still counts as
      // described.
      commands[command];
    } else if (line == ".TP") {
      tag_next = true;
      // Skips the reset at the end of the loop. Only the line directly after .TP is read as a tag,
      // and options mentioned in running text don't count.
      continue;
    } else if (tag_next && !command.empty()) {
      for (std::sregex_iterator it(line.begin(), line.end(), kOption), end; it != end; ++it) {
        commands[command].insert("--" + std::regex_replace((*it)[1].str(), std::regex(R"(\\-)"), "-"));
      }
    }
    tag_next = false;
  }
  return commands;
}

TEST(ManPages, ListEveryCommandAndOptionOfTheHelpAndNoOther) {
  const std::map<std::string, Options> manual = man_options();
  const std::vector<std::string> commands = help_commands();
  // Were the help's layout to change so that nothing matched, the loop would check nothing and
  // pass.
  ASSERT_FALSE(commands.empty());
  for (const std::string& command : commands) {
    ASSERT_TRUE(manual.contains(command)) << "relief-tool(1) has no section for '" << command << "'";
    // Equal sets cover both directions. help_options drops --help but man_options does not, so a
    // tag for --help in a command's section would fail here.
    EXPECT_EQ(manual.at(command), help_options(command)) << "the options of '" << command << "'";
  }
  // Each command of the help has been found in the manual by now, so a larger count means an extra
  // section.
  EXPECT_EQ(manual.size(), commands.size()) << "relief-tool(1) describes a command the tool does not have";
}

TEST(ManPages, CarryTheProgramsVersion) {
  std::string version = help_of({"--version"});
  ASSERT_TRUE(version.starts_with("relief-tool "));
  version = version.substr(std::string("relief-tool ").size());
  version = version.substr(0, version.find('\n'));
  for (const char* page : {"relief.6", "relief-tool.1"}) {
    // The version is looked for in the first line only, so the title line must stay at the top of
    // the page.
    const std::string title = man_lines(page).front();
    // The closing quote is part of the search, so a version that merely begins with the same
    // digits doesn't match.
    EXPECT_NE(title.find("\"Relief " + version + "\""), std::string::npos) << page << ": " << title;
  }
}

}  // namespace
}  // namespace relief
