// relief-tool's command line as a user meets it: usage errors say what was
// wrong and where to look, exit 2 and write nothing; the names a user is
// likely to type are accepted; the closest command or option is suggested.
#include "tools/cli/command_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/sample_folder.h"
#include "tests/support/temp_dir.h"

namespace relief {
namespace {

using test::kSampleDir;
// The usage cases run inside an empty temporary folder, so the sample picture has to be named by
// its path under kSampleDir and not by its bare file name.
const std::string kSamplePicture = (kSampleDir / "sample-source.png").string();

// Runs the real tool once per case and compares the whole of standard error, so a change to any
// word of a message, or to a list of commands or machines inside it, has to be made here as well.
TEST(CommandLine, UsageErrorsSayWhatAndWhereToLookExitTwoAndWriteNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;  // the whole of standard error
  };
  // Besides plain mistakes the table holds the edges: no arguments, an empty value, and a
  // 300-digit number that is echoed cut short. A suggestion comes only for a near miss, so 'tarce'
  // gets one and 'paint' none, while '486dx' is close to two names and gets both. The upper limit
  // of --scale depends on the command: 8 for record, 16 for play.
  const std::vector<Case> cases = {
      {{},
       "relief-tool: name a command: trace, play, record, screenshot, storyboard, convert, preview, info, "
       "web, link, machines, completion\nsee relief-tool --help\n"},
      {{"tarce"}, "relief-tool: unknown command 'tarce'; did you mean 'trace'?\nsee relief-tool --help\n"},
      {{"recrod", "--out", "x.gif"},
       "relief-tool: unknown command 'recrod'; did you mean 'record'?\n"
       "see relief-tool --help\n"},
      {{"paint"}, "relief-tool: unknown command 'paint'\nsee relief-tool --help\n"},
      {{"screenshot", "--at", "0", "--out", "x.png"},
       "relief-tool: --at: must be a retrace number (1 or more) or seconds such as 1.5s, not '0'\n"
       "see relief-tool screenshot --help\n"},
      {{"screenshot", "--at", std::string(300, '9'), "--out", "x.png"},
       "relief-tool: --at: must be a retrace number (1 or more) or seconds such as 1.5s, not "
       "'999999999999999999999999...'\n"
       "see relief-tool screenshot --help\n"},
      {{"record", "--scale", "9", "--out", "x.gif"},
       "relief-tool: --scale: must be a whole number from 1 to 8, not '9'\nsee relief-tool record --help\n"},
      {{"record", "--scale", "two", "--out", "x.gif"},
       "relief-tool: --scale: must be a whole number from 1 to 8, not 'two'\nsee relief-tool record --help\n"},
      {{"play", "--scale", "17"},
       "relief-tool: --scale: must be a whole number from 1 to 16, not '17'\nsee relief-tool play --help\n"},
      {{"trace", "--rating", "40000"},
       "relief-tool: --rating: must be a whole number from -32,768 to 32,767, not '40000'\n"
       "see relief-tool trace --help\n"},
      {{"play", "--rating", "-40000"},
       "relief-tool: --rating: must be a whole number from -32,768 to 32,767, not '-40000'\n"
       "see relief-tool play --help\n"},
      {{"record", "--machine", "", "--out", "x.gif"},
       "relief-tool: --machine: must name a machine: one of 386sx16, 386dx40, 486sx25, 486dx33, 486dx2-66, "
       "pentium100, or a number of stores per second\nsee relief-tool record --help\n"},
      {{"play", "--machine", "486dx"},
       "relief-tool: --machine: unknown machine '486dx'; did you mean '486dx33' or '486dx2-66'?: use one of 386sx16, "
       "386dx40, 486sx25, 486dx33, 486dx2-66, pentium100, or a number of video-memory stores per second\n"
       "see relief-tool play --help\n"},
      {{"play", "--terminal=sixel"},
       "relief-tool: --terminal: must be auto, kitty, sixels, iterm or symbols, not 'sixel'; did you mean 'sixels'?\n"
       "see relief-tool play --help\n"},
      {{"record", "--fps", "70", "--out", "x.mp4"},
       "relief-tool: --fps: must be 30, 50 or 60, not '70'\nsee relief-tool record --help\n"},
      {{"completion", "tcsh"}, "relief-tool: SHELL: must be bash, zsh or fish, not 'tcsh'\nsee relief-tool completion --help\n"},
      {{"play", "--machine", "amiga500"},
       "relief-tool: --machine: unknown machine 'amiga500': use one of 386sx16, 386dx40, 486sx25, 486dx33, "
       "486dx2-66, pentium100, or a number of video-memory stores per second\nsee relief-tool play --help\n"},
      {{"record", "--outt", "x.gif"},
       "relief-tool: unknown option '--outt' for 'record'; did you mean '--out'?\nsee relief-tool record --help\n"},
      {{"info", "--dri", "."},
       "relief-tool: unknown option '--dri' for 'info'; did you mean '--dir'?\n"
       "see relief-tool info --help\n"},
      {{"info", "stray"}, "relief-tool: unexpected argument 'stray'\nsee relief-tool info --help\n"},
      {{"record"}, "relief-tool: --out is required\nsee relief-tool record --help\n"},
      {{"convert", "x.png", "--mode", "colr"},
       "relief-tool: --mode: must be ramp or colour, not 'colr'; did you mean 'colour'?\n"
       "see relief-tool convert --help\n"},
      {{"record", "--out", "x.MP4", "--scale", "3"},
       "relief-tool: video needs an even --scale (2, 4, 6 or 8)\nsee relief-tool record --help\n"},
      {{"record", "--out", "intro.bmp"},
       "relief-tool: cannot tell the format of 'intro.bmp': use .gif, .webp, .png with a frame number "
       "(frames/%04d.png), "
       ".mp4, .webm or .mkv\nsee relief-tool record --help\n"},
      {{"preview", "--out", "preview.jpg"},
       "relief-tool: 'preview.jpg' is not a .png or .webp file name\nsee relief-tool preview --help\n"},
      {{"convert", "x.png", "--fit", "fill"},
       "relief-tool: --fit: must be contain, cover or stretch, not 'fill'\nsee relief-tool convert --help\n"},
      {{"--verison"}, "relief-tool: unknown option '--verison'; did you mean '--version'?\nsee relief-tool --help\n"},
      {{"--hlep=all"}, "relief-tool: unknown option '--hlep'; did you mean '--help'?\nsee relief-tool --help\n"},
      {{"--colour"}, "relief-tool: unknown option '--colour'\nsee relief-tool --help\n"},
      {{"help", "plya"}, "relief-tool: unknown command 'plya'; did you mean 'play'?\nsee relief-tool --help\n"},
      {{"help", "play", "record"},
       "relief-tool: help takes at most one command, not 'record'\nsee relief-tool --help\n"},
      {{"convert", kSamplePicture, "--relief-width", "0"},
       "relief-tool: --relief-width must be 0.5 to 24 pixels, not 0\nsee relief-tool convert --help\n"},
      {{"convert", kSamplePicture, "--relief", "none", "--relief-width", "3"},
       "relief-tool: --relief-width goes with --relief auto, bevel or soft only\nsee relief-tool convert --help\n"},
      {{"convert", kSamplePicture, "--mode", "colour", "--ramp", "black,white"},
       "relief-tool: --ramp goes with --mode ramp only\nsee relief-tool convert --help\n"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case is also the tool's working directory, so a relative output name
    // such as x.gif would land in it and show up in entries().
    test::TempDir folder;
    const test::ChildResult result = test::run_tool(c.arguments, folder.path());
    EXPECT_EQ(result.exit_code, tool::kUsageErrorExit) << c.message;
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(folder.entries().empty()) << c.message;
  }
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputAndExitZero) {
  const test::ChildResult version = test::run_tool({"--version"}, kSampleDir);
  EXPECT_EQ(version.exit_code, 0);
  // Only the start is compared, so the test holds whatever version number follows the name.
  EXPECT_TRUE(version.out.starts_with("relief-tool ")) << version.out;
  const test::ChildResult help = test::run_tool({"--help"}, kSampleDir);
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Exit codes: 0 success, 1 failure (with a message), 2 usage error, 128 + N after"),
            std::string::npos)
      << help.out;
  const test::ChildResult record_help = test::run_tool({"record", "--help"}, kSampleDir);
  EXPECT_NE(record_help.out.find("486dx2-66"), std::string::npos) << "--help names the machines";
}

TEST(CommandLine, HelpCommandIsTheHelpOptionAndEveryCommandEndsWithExamples) {
  // Both spellings are run and their output compared, so neither can gain or lose a line without
  // the other.
  EXPECT_EQ(test::run_tool({"help"}, kSampleDir).out, test::run_tool({"--help"}, kSampleDir).out);
  const test::ChildResult top = test::run_tool({"--help"}, kSampleDir);
  EXPECT_NE(top.out.find("Samples: "), std::string::npos) << "--help says where the samples are";
  for (const char* command :
       {"trace", "play", "record", "screenshot", "storyboard", "convert", "preview", "info", "web", "link", "machines"}) {
    const test::ChildResult help = test::run_tool({"help", command}, kSampleDir);
    EXPECT_EQ(help.exit_code, 0) << command;
    EXPECT_EQ(help.out, test::run_tool({command, "--help"}, kSampleDir).out) << command;
    // The heading must be followed directly by an example that starts with this same command; a
    // heading above some other command's example is not found and fails.
    const std::size_t examples = help.out.rfind("\nExamples:\n  relief-tool " + std::string(command));
    EXPECT_NE(examples, std::string::npos) << command << " --help ends with examples:\n" << help.out;
    EXPECT_EQ(help.out.find("TEXT"), std::string::npos) << command << ": folders are DIR, files FILE";
    // Ranges in words, numbers as a user writes them: "1 to 16", "10,000", never "N:-32768 to 32767".
    EXPECT_FALSE(std::regex_search(help.out, std::regex("[A-Z]:-?[0-9]|[ (][0-9]{5}"))) << command << ":\n" << help.out;
  }
}

// A logo the intro rejects ends every command that runs the intro with the
// report's 255, one line of advice last on standard error, and nothing written.
TEST(CommandLine, TheIntrosReportExits255WithOneLineOfAdvice) {
  test::TempDir logo;
  {
    // The inner block closes the stream at its end, so the bytes are in the file before a child
    // process opens it.
    std::ofstream picture(logo / "logo.bin", std::ios::binary);
    picture << "not a memory image";
  }
  const std::string dir = logo.path().string();
  // The folder appears twice, once as the place of the logo and once inside the command to type
  // next. The text is compared with ends_with below, so nothing may follow it on standard error.
  const std::string advice = "relief-tool: that is the intro's own error report: it could not use the logo in '" + dir +
                             "'; 'relief-tool info --dir " + dir + "' says why\n";
  // The output names are relative, so a file made in spite of the report would land in the out
  // folder that is the child's working directory. The logo folder is separate and is checked after
  // the loop.
  const std::vector<std::vector<std::string>> commands = {
      {"trace", "--dir", dir},
      {"record", "--dir", dir, "--out", "intro.gif"},
      {"screenshot", "--dir", dir, "--at", "2", "--out", "shot.png"},
      {"preview", "--dir", dir, "--out", "preview.png"},
      {"storyboard", "--dir", dir, "--out", "board.png"},
  };
  for (const std::vector<std::string>& arguments : commands) {
    test::TempDir out;
    const test::ChildResult result = test::run_tool(arguments, out.path());
    EXPECT_EQ(result.exit_code, tool::kIntroReportExit) << arguments[0] << ": " << result.err;
    // The two streams are joined because the report may be on either one, depending on the
    // command; only the advice is tied to standard error.
    EXPECT_NE((result.out + result.err).find("Bad file mode in module KARVEN"), std::string::npos) << arguments[0];
    EXPECT_TRUE(result.err.ends_with(advice)) << arguments[0] << ": " << result.err;
    EXPECT_TRUE(out.entries().empty()) << arguments[0];
  }
  // One run after another has used this folder by now, and it must still hold the logo file alone.
  EXPECT_EQ(logo.entries(), std::vector<std::string>{"logo.bin"});
}

TEST(CommandLine, PlayRefusesAFolderWithoutAPictureAndCreatesNothing) {
  test::TempDir empty;
  // The same folder is both --dir and the working directory, so the single check of its entries
  // below covers both places a file could be created.
  const test::ChildResult result = test::run_tool({"play", "--dir", empty.path().string()}, empty.path());
  // A missing picture is a failure, 1, and not a usage error, 2: the command line itself was well
  // formed.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err, "relief-tool: no \"logo.bin\" in '" + empty.path().string() +
                            "': nothing to play (relief-tool convert makes one from a picture); nothing was created\n");
  EXPECT_TRUE(empty.entries().empty());
}

TEST(CommandLine, MachinesListsEveryModelThatMachineAccepts) {
  const test::ChildResult result = test::run_tool({"machines"}, kSampleDir);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  for (const char* model : {"386sx16", "386dx40", "486sx25", "486dx33", "486dx2-66", "pentium100"}) {
    // The name must start a line and end at a space, so a longer name that merely contains it does
    // not count. This relies on some line standing above the first model.
    EXPECT_NE(result.out.find(std::string("\n") + model + " "), std::string::npos) << model;
    // Being listed is not enough: the same name is then passed to --machine and the run has to
    // succeed.
    const test::ChildResult trace =
        test::run_tool({"trace", "--dir", kSampleDir.string(), "--machine", model}, kSampleDir);
    EXPECT_EQ(trace.exit_code, 0) << model << trace.err;
  }
}

// Ties the table to the intro itself: the rating is read out of a model's line, given back through
// --rating, and the trace must match the one made with --machine alone.
TEST(CommandLine, MachinesGivesEachModelsRatingAndWhatTheIntroDoesOnIt) {
  const test::ChildResult result = test::run_tool({"machines"}, kSampleDir);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::set<std::string> seen;
  for (const char* model : {"386sx16", "486sx25", "pentium100"}) {
    const std::size_t at = result.out.find(std::string("\n") + model + " ");
    ASSERT_NE(at, std::string::npos) << model;
    // at is the index of the line break before the model, hence the + 1 and - 1: with breaks at 10
    // and 60 this takes 49 characters from 11, up to 59. On a last line without a break the length
    // is huge and substr stops at the end of the text.
    const std::string line = result.out.substr(at + 1, result.out.find('\n', at + 1) - at - 1);
    // MODEL, PC, store, port access, then the rating: the run on that machine
    // is the run with that rating given in place of the probe's.
    const std::smatch fields = [&] {
      std::smatch match;
      // Takes the first number that has "ns" and spaces before it and two spaces after it, so a
      // number followed by a single space and its unit is passed over. The match keeps iterators
      // into line, which therefore has to stay alive and unchanged while fields is in use.
      std::regex_search(line, match, std::regex(R"(ns +(\d+)  )"));
      return match;
    }();
    // Two entries are the whole match and its one group; a failed search leaves none. It has to
    // stop the test here, since std::stoi throws on an empty string.
    ASSERT_EQ(fields.size(), 2u) << line;
    const int rating = std::stoi(fields[1].str());
    const std::vector<std::string> trace = {"trace", "--dir", kSampleDir.string(), "--machine", model};
    // A copy with --rating added; --machine stays, so the two runs differ in nothing but where the
    // rating comes from.
    std::vector<std::string> rated = trace;
    rated.insert(rated.end(), {"--rating", std::to_string(rating)});
    EXPECT_EQ(test::run_tool(trace, kSampleDir).out, test::run_tool(rated, kSampleDir).out) << line;
    // The limits split the ratings into three bands: 14 still gives the fade only, 15 to 33 a
    // sweep without waits, and 34 or more one retrace a frame.
    const std::string shows = rating < 15 ? "the fade only" : rating < 34 ? "a sweep without waits" : "one retrace a frame";
    EXPECT_NE(line.find(shows), std::string::npos) << line;
    seen.insert(shows);
  }
  // The set drops duplicates, so three entries mean that the models fell into three different
  // bands; two models in one band would leave fewer.
  EXPECT_EQ(seen.size(), 3u) << "the three models show the intro's three ways";
}

TEST(CommandLine, NamesAreTakenAsUsersWriteThem) {
  test::TempDir out;
  // The format is chosen from the extension in either case, and the file keeps the name as typed,
  // which the comparison of entries below confirms.
  const test::ChildResult upper_case =
      test::run_tool({"record", "--dir", kSampleDir.string(), "--out", (out / "INTRO.GIF").string()}, out.path());
  EXPECT_EQ(upper_case.exit_code, 0) << upper_case.err;
  const test::ChildResult shot = test::run_tool(
      {"screenshot", "--dir", kSampleDir.string(), "--at", "9", "--out", (out / "Shot.Png").string()}, out.path());
  EXPECT_EQ(shot.exit_code, 0) << shot.err;
  EXPECT_EQ(out.entries(), (std::vector<std::string>{"INTRO.GIF", "Shot.Png"}));

  test::TempDir logo;
  const test::ChildResult color = test::run_tool(
      {"convert", (kSampleDir / "sample-source.png").string(), "--mode", "color", "--out-dir", logo.path().string()},
      logo.path());
  EXPECT_EQ(color.exit_code, 0) << color.err;
  // The exit code alone would not show which mode was used; the message does, and proves that
  // "color" was taken as "colour".
  EXPECT_NE(color.err.find("(colour palette)"), std::string::npos) << color.err;
  const test::ChildResult upper = test::run_tool({"trace", "--dir", kSampleDir.string(), "--machine", "486DX33"}, out.path());
  EXPECT_EQ(upper.exit_code, 0) << upper.err;
}

// The lines of a help text, "\r\n" or "\n" ended.
std::vector<std::string> help_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // std::getline removes only the "\n". A "\r" left at the end would make the line count as one
    // column wider and could fail the width checks.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Checks the layout in two settings: piped output, where the width is 80 columns, and a terminal
// of a given width, where the lines have to follow that width.
TEST(CommandLine, HelpIsAsWideAsTheTerminalAndWrappedUnderItsColumn) {
  const std::vector<std::string> commands = {"trace", "play",  "record", "screenshot", "storyboard", "convert",
                                             "preview", "info", "web",   "machines",   "completion"};
  for (const std::string& command : commands) {
    const test::ChildResult help = test::run_tool({command, "--help"}, kSampleDir);
    ASSERT_EQ(help.exit_code, 0) << command;
    for (const std::string& line : help_lines(help.out)) {
      EXPECT_LE(line.size(), 80u) << command << ": not a terminal, 80 columns: " << line;
    }
  }
  // An option's words go on under its description's column, not back at the margin.
  const test::ChildResult convert = test::run_tool({"convert", "--help"}, kSampleDir);
  const std::vector<std::string> lines = help_lines(convert.out);
  const auto relief = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.starts_with("  --relief RELIEF");
  });
  // Stops the test if the option is not found, because relief is dereferenced next.
  ASSERT_NE(relief, lines.end()) << convert.out;
  // Positions count from 0, so the description starts after 30 characters and its second line is
  // indented by 30 spaces. If the text did not wrap, the next line would be another option, which
  // starts at 2.
  EXPECT_EQ(relief->find("How the picture"), 30u) << *relief;
  EXPECT_EQ(std::next(relief)->find_first_not_of(' '), 30u) << *std::next(relief);

  // One width below the default of 80 and one above it, so output fixed at 80 columns fails at
  // both: too wide for 60, too narrow for 132.
  for (const int columns : {60, 132}) {
    const std::optional<std::string> shown = test::run_tool_on_a_terminal({"record", "--help"}, kSampleDir, columns);
    // An empty result means that no terminal could be had. The skip leaves the test at once, but
    // the checks above have already run and still count.
    if (!shown) GTEST_SKIP() << "script(1) is not installed";
    std::size_t widest = 0;
    for (const std::string& line : help_lines(*shown)) widest = std::max(widest, line.size());
    EXPECT_LE(widest, static_cast<std::size_t>(columns)) << *shown;
    // Wrapping at words rarely fills a line exactly, so 15 columns of slack are allowed: the
    // widest line must be 46 to 60 columns on the narrow terminal and 118 to 132 on the wide one.
    EXPECT_GT(widest, static_cast<std::size_t>(columns) - 15) << "the width is used: " << *shown;
  }
}

// Calls closest_name directly with a short list of its own, so a command added to the tool does
// not change what is expected here.
TEST(CommandLine, TheClosestNameIsASlipOfTheKeyboardNotAGuess) {
  const std::vector<std::string> names = {"trace", "play", "record", "screenshot", "info", "machines"};
  struct Case {
    const char* typed;
    std::optional<std::string> suggested;
  };
  // Two swapped letters or one left out still find the name, as with "plya" and "recod". "rec" is
  // three letters short of "record" and finds nothing although it is a prefix, and neither does an
  // empty word.
  const Case cases[] = {
      {"tarce", "trace"},   {"trac", "trace"},   {"plya", "play"},   {"recod", "record"},
      {"screnshot", "screenshot"}, {"machine", "machines"}, {"inof", "info"},
      {"x", std::nullopt}, {"paint", std::nullopt}, {"", std::nullopt}, {"rec", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(closest_name(c.typed, names), c.suggested) << c.typed;
}

}  // namespace
}  // namespace relief
