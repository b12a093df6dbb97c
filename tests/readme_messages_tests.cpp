// Every message that the README's troubleshooting quotes is the programs' own:
// each one is found, word for word, in what they say in the cases it
// describes (or, for the package installer, in its script).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace relief {
namespace {

const std::string kSourceDir = RELIEF_SOURCE_DIR;
const std::string kSampleDir = kSourceDir + "/assets";

std::string file_text(const std::string& path) {
  std::ifstream file(path);
  EXPECT_TRUE(file) << path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The quoted texts of the Troubleshooting section, its lines joined as they read.
std::vector<std::string> troubleshooting_quotes() {
  const std::string readme = file_text(kSourceDir + "/README.md");
  const std::size_t start = readme.find("\n## Troubleshooting\n");
  EXPECT_NE(start, std::string::npos);
  std::string section = readme.substr(start, readme.find("\n## ", start + 1) - start);
  for (char& c : section) c = c == '\n' ? ' ' : c;
  std::vector<std::string> quotes;
  static const std::regex kQuote("\"([^\"]+)\"");
  for (std::sregex_iterator it(section.begin(), section.end(), kQuote), end; it != end; ++it) {
    const std::string quote = (*it)[1];
    // The intro's file names are quoted too; they are no messages.
    if (quote != "logo.bin" && quote != "logo.pal") quotes.push_back(quote);
  }
  return quotes;
}

// What the programs say in the troubleshooting's cases, all together.
std::string what_the_programs_say() {
  struct Case {
    std::vector<std::string> argv;
    std::vector<std::pair<std::string, std::string>> set_env;
    std::vector<std::string> unset_env;
  };
  test::TempDir empty;
  test::TempDir renamed;
  renamed.write("logo.bin", std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'});
  test::TempDir out;
  const std::vector<std::string> no_wayland = {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"};
  std::vector<std::string> no_display = no_wayland;
  no_display.push_back("DISPLAY");
  const std::vector<Case> cases = {
      {{RELIEF_TOOL_PATH, "play", "--dir", kSampleDir}, {}, no_display},
      {{RELIEF_TOOL_PATH, "play", "--dir", kSampleDir}, {{"DISPLAY", ":250"}}, no_wayland},
      {{RELIEF_TOOL_PATH, "record", "--dir", kSampleDir, "--out", (out / "intro.mp4").string()},
       {{"PATH", "/nonexistent"}},
       {}},
      {{RELIEF_TOOL_PATH, "trace", "--dir", empty.path().string()}, {}, {}},
      {{RELIEF_TOOL_PATH, "trace", "--dir", renamed.path().string()}, {}, {}},
  };
  std::string said = file_text(kSourceDir + "/scripts/install-deps.sh");
  for (const Case& c : cases) {
    test::ChildSetup setup;
    setup.set_env = c.set_env;
    setup.unset_env = c.unset_env;
    const test::ChildResult result = test::run_child(c.argv, out.path(), setup);
    said += result.out + result.err;
  }
  // The report's lines end in CR LF on the console.
  std::erase(said, '\r');
  return said;
}

TEST(ReadmeMessages, EveryQuotedMessageIsTheProgramsOwn) {
  const std::vector<std::string> quotes = troubleshooting_quotes();
  ASSERT_GE(quotes.size(), 5u) << "the troubleshooting quotes its messages";
  const std::string said = what_the_programs_say();
  for (const std::string& quote : quotes) {
    EXPECT_NE(said.find(quote), std::string::npos) << "README quotes \"" << quote << "\", which no program says";
  }
}

}  // namespace
}  // namespace relief
