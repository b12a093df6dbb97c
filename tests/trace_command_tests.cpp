// relief-tool trace, run as a user runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/sample_folder.h"
#include "tests/support/test_pc.h"

namespace relief {
namespace {

using test::kSampleDir;

// Runs the trace command as a child process and checks its exit code, its output and the files it
// leaves. Most tests go through trace(), which puts the subcommand first and sets the working
// folder, and count lines with lines_of(). They cover the full run against the golden trace, the
// speed options, broken picture files and a missing folder.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

test::ChildResult trace(std::vector<std::string> arguments, const std::filesystem::path& working_dir) {
  arguments.insert(arguments.begin(), "trace");
  return test::run_tool(arguments, working_dir);
}

TEST(TraceCommand, PrintsOneLinePerRetraceAndNothingElse) {
  // A folder other than the sample's, so the files can be found through --dir alone and a stray
  // output file would show.
  test::TempDir elsewhere;
  const test::ChildResult result = trace({"--dir", kSampleDir.string()}, elsewhere.path());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.err, "");
  const auto lines = lines_of(result.out);
  ASSERT_EQ(lines.size(), 412u);
  const std::regex format("([1-9][0-9]*) [0-9a-f]{8} [0-9a-f]{8}");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    // An assertion, not an expectation: without a match the group below is empty and std::stoul
    // would throw.
    ASSERT_TRUE(std::regex_match(lines[i], match, format)) << lines[i];
    EXPECT_EQ(std::stoul(match[1]), i + 1);
  }
  std::ifstream golden(std::string(RELIEF_SOURCE_DIR) + "/tests/golden/sample.trace");
  // Compares the whole text, so a missing last newline fails too, which lines_of() would not
  // notice.
  EXPECT_EQ(result.out, std::string(std::istreambuf_iterator<char>(golden), {}));
  EXPECT_TRUE(elsewhere.entries().empty()) << "nothing written in the working folder";
}

TEST(TraceCommand, TheRatingOptionTakesTheOtherRoads) {
  // The count changes between 33 and 34: 412 - 319 = 93 lines, as many as the sweep has frames.
  for (auto [rating, lines] : {std::pair{"14", 319u}, {"15", 319u}, {"33", 319u}, {"34", 412u}}) {
    const test::ChildResult result = trace({"--rating", rating}, kSampleDir);
    EXPECT_EQ(result.exit_code, 0) << rating;
    EXPECT_EQ(lines_of(result.out).size(), lines) << rating;
  }
}

TEST(TraceCommand, BadLogoFilesEndInTheReportAndExit255) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> picture;  // empty: no logo.bin
    bool directory;
    const char* report;
  };
  std::vector<std::uint8_t> picture(64000, 80);
  auto wrong_marker = test::memory_image(picture);
  // Only the first byte is spoilt; length and data stay right, so the marker alone is to blame.
  wrong_marker[0] = 0x00;
  // "Short data" announces 64,000 bytes and holds 100, while the 65,000-byte file is complete, so
  // only its size can be refused.
  const Case cases[] = {
      {"missing", {}, false, "File not found"},
      {"wrong marker", wrong_marker, false, "Bad file mode"},
      {"short header", {0xFD, 0x00, 0xA0}, false, "Bad file mode"},
      {"short data", test::memory_image(std::vector<std::uint8_t>(100), 64000), false, "Bad file mode"},
      {"length beyond the buffer", test::memory_image(std::vector<std::uint8_t>(65000), 65000), false,
       "Bad file mode"},
      {"a directory", {}, true, "Path/File access error"},
  };
  for (const Case& c : cases) {
    test::TempDir folder;
    // An empty vector means no file at all, so a logo.bin of zero bytes would need a field of its
    // own.
    if (!c.picture.empty()) folder.write("logo.bin", c.picture);
    if (c.directory) std::filesystem::create_directory(folder / "logo.bin");
    const test::ChildResult result = trace({}, folder.path());
    EXPECT_EQ(result.exit_code, 255) << c.what;
    // The report is expected on standard output, with the same module and address whatever the
    // cause.
    EXPECT_EQ(result.out, std::string("\r\n") + c.report + " in module KARVEN   at address 1000:0080\r\n") << c.what;
    // The directory case has an empty picture yet still leaves an entry named logo.bin.
    const bool had_picture = !c.picture.empty() || c.directory;
    const std::vector<std::string> expected =
        had_picture ? std::vector<std::string>{"logo.bin"} : std::vector<std::string>{};
    EXPECT_EQ(folder.entries(), expected) << c.what << ": the missing palette is not created";
  }
}

TEST(TraceCommand, AMissingFolderIsAClearError) {
  test::TempDir folder;
  const test::ChildResult result = trace({"--dir", (folder / "nowhere").string()}, folder.path());
  // Exit code 1 tells the tool's own error from the intro's report, which ends in 255.
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("cannot open folder"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
}

TEST(TraceCommand, TakesTheMachineOption) {
  // The 386SX-16 rates 4: no sweep, so the probe's frames and then the fade.
  const test::ChildResult slow =
      test::run_tool({"trace", "--dir", kSampleDir.string(), "--machine", "386sx16"}, kSampleDir);
  EXPECT_EQ(slow.exit_code, 0) << slow.err;
  // That is 32 lines more than the 319 of a run without the sweep whose rating is given by
  // --rating.
  EXPECT_EQ(std::count(slow.out.begin(), slow.out.end(), '\n'), 351);
  const test::ChildResult bad =
      test::run_tool({"trace", "--dir", kSampleDir.string(), "--machine", "vic20"}, kSampleDir);
  EXPECT_NE(bad.exit_code, 0);
  EXPECT_NE(bad.err.find("unknown machine 'vic20'"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace relief
