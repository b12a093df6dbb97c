// relief-tool record, screenshot and preview run as a user runs them: good
// runs write just their file, bad ones say why, exit non-zero and leave
// nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "tests/support/child_process.h"
#include "tests/support/sample_folder.h"
#include "tests/support/temp_dir.h"

namespace relief {
namespace {

using test::kSampleDir;

// Each case gets a fresh folder, and three things must hold: exit code 0, silence on both streams,
// and a folder holding exactly the named file. Any helper or partial file left beside the output
// would fail the last check.
TEST(RecordCommand, WritesJustTheFileAndIsQuietWhenNotOnATerminal) {
  struct Case {
    std::vector<std::string> arguments;
    const char* name;
  };
  const std::vector<Case> cases = {
      {{"record", "--scale", "2"}, "intro.gif"},
      {{"record", "--scale", "2"}, "intro.webp"},
      {{"screenshot", "--at", "200"}, "shot.webp"},
      {{"storyboard"}, "storyboard.webp"},
      {{"record", "--machine", "486dx33"}, "slow.gif"},
      {{"screenshot", "--at", "412", "--no-aspect"}, "shot.png"},
      {{"storyboard"}, "storyboard.png"},
      {{"preview", "--scale", "2"}, "preview.png"},
  };
  for (const Case& c : cases) {
    test::TempDir out;
    std::vector<std::string> arguments = c.arguments;
    // The output path is absolute here, built from the temporary folder. Later tests pass relative
    // names instead and depend on the child's working folder, which is the second argument of
    // run_tool.
    arguments.insert(arguments.end(), {"--dir", kSampleDir.string(), "--out", (out / c.name).string()});
    const test::ChildResult result = test::run_tool(arguments, out.path());
    EXPECT_EQ(result.exit_code, 0) << c.name << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(out.entries(), std::vector<std::string>{c.name});
  }
}

// Each case is one bad request and a piece of the message it must produce. The loop turns the
// placeholders into real paths, adds a default --dir, and checks the exit code, the message and
// the folder.
TEST(RecordCommand, BadRequestsSayWhyAndLeaveNothing) {
  struct Case {
    std::vector<std::string> arguments;  // "OUT/" is the output folder
    // Matched as a substring of standard error, so a case needs just enough text to tell its
    // message from the others.
    const char* message;
  };
  // The sample run has 412 retraces, at about 70.086 a second. So 413 is the first number past the
  // end, and 6s and 7s land near retraces 420 and 490, which is why both are refused with the
  // count in the message.
  const std::vector<Case> cases = {
      {{"record", "--out", "OUT/intro.bmp"}, "cannot tell the format of"},
      {{"record", "--out", "OUT/intro"}, "cannot tell the format of"},
      {{"record", "--out", "OUT/intro.png"}, "needs a frame number"},
      {{"record", "--out", "OUT/%s.png"}, "bad frame pattern"},
      {{"record", "--out", "OUT/missing/intro.gif"}, "output folder '"},
      {{"record", "--out", "OUT/a-file/intro.gif"}, "is not a folder"},
      {{"record", "--out", "OUT/a-file/%04d.png"}, "is not a folder"},
      {{"record", "--out", "OUT/missing/intro.mp4"}, "does not exist"},
      {{"record", "--out", "OUT/intro.mp4", "--scale", "3"}, "even --scale"},
      {{"record", "--out", "OUT/intro.gif", "--scale", "9"}, "--scale"},
      {{"record", "--out", "OUT/intro.gif", "--machine", "amiga500"}, "unknown machine 'amiga500'"},
      {{"record", "--out", "OUT/intro.gif", "--machine", "8086"}, "8086 stores per second is out of range"},
      {{"record", "--out", "OUT/intro.gif", "--machine", "500"}, "out of range"},
      {{"record", "--out", "OUT/intro.gif", "--dir", "OUT/missing"}, "cannot open folder"},
      {{"record"}, "--out is required"},
      {{"screenshot", "--out", "OUT/shot.png", "--at", "413"}, "the run showed 412 frames"},
      {{"screenshot", "--out", "OUT/shot.png", "--at", "0"}, "--at"},
      {{"screenshot", "--out", "OUT/shot.gif", "--at", "1"}, "is not a .png or .webp file name"},
      {{"record", "--out", "OUT/intro.gif", "--fps", "60"}, "--fps is for video"},
      {{"record", "--out", "OUT/intro.mp4", "--fps", "25"}, "--fps"},
      {{"preview", "--out", "OUT/preview.jpg"}, "is not a .png or .webp file name"},
      {{"preview", "--out", "OUT/a-file/preview.png"}, "is not a folder"},
      {{"storyboard", "--out", "OUT/storyboard.gif"}, "is not a .png or .webp file name"},
      {{"storyboard", "--out", "OUT/missing/storyboard.png"}, "does not exist"},
      {{"storyboard", "--out", "-"}, "'-' is not a .png or .webp file name"},
      {{"record", "--out", "OUT/intro.gif", "--size", "1920x1080"}, "--size is for video"},
      {{"record", "--out", "OUT/intro.mp4", "--size", "1921x1080"}, "even sides"},
      {{"record", "--out", "OUT/intro.mp4", "--size", "1920x1080", "--scale", "2"}, "give one"},
      {{"record", "--out", "OUT/intro.webm", "--codec", "h264"}, "WebM holds VP9 or AV1 video, not h264"},
      {{"record", "--out", "OUT/intro.mp4", "--codec", "h256"}, "did you mean 'h265'?"},
      {{"record", "--out", "OUT/intro.mp4", "--crf", "60"}, "--crf for h264 is 0 to 51, not 60"},
      {{"record", "--out", "OUT/intro.gif", "--crf", "20"}, "--crf is for video"},
      {{"record", "--out", "OUT/intro.mp4", "--loop", "2"}, "--loop is for GIF and WebP"},
      {{"record", "--out", "OUT/intro.gif", "--from", "3s", "--to", "2s"}, "--from 3s comes after --to 2s"},
      {{"record", "--out", "OUT/intro.gif", "--to", "413"}, "the run showed 412 retraces; --to must be 1 to 412"},
      {{"record", "--out", "OUT/intro.gif", "--from", "7s"}, "the run showed 412 retraces; --from must be 1 to 412"},
      {{"record", "--out", "OUT/intro.gif", "--from", "1.5"}, "seconds such as 1.5s, not '1.5'"},
      {{"record", "--out", "OUT/intro.gif", "--format", "webp"}, "--format is for --out -"},
      {{"screenshot", "--out", "OUT/shot.png", "--at", "6s"}, "the run showed 412 frames"},
  };
  for (const Case& c : cases) {
    test::TempDir out;
    // This plain file has two jobs: paths that go through it must be refused as "not a folder",
    // and it is the one entry that may remain afterwards. The temporary stream closes at the end
    // of the statement, so the text is on disk before the child starts.
    std::ofstream(out / "a-file") << "in the way";
    std::vector<std::string> arguments;
    // Taken by value because the next line may rewrite it, while the table of cases stays const.
    for (std::string argument : c.arguments) {
      // Dropping the first four characters turns "OUT/a-file/intro.gif" into a path below the
      // temporary folder. Arguments without the prefix, such as "-" or "--scale", pass through as
      // they are.
      if (argument.starts_with("OUT/")) argument = (out / argument.substr(4)).string();
      arguments.push_back(argument);
    }
    // The case that tests a missing input folder brings its own --dir. The others get the sample
    // folder, so that the input is not what makes them fail.
    if (std::find(arguments.begin(), arguments.end(), "--dir") == arguments.end()) {
      arguments.insert(arguments.end(), {"--dir", kSampleDir.string()});
    }
    const test::ChildResult result = test::run_tool(arguments, out.path());
    EXPECT_NE(result.exit_code, 0) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // Comparing the whole listing proves two things at once: the failed run added nothing, and it
    // did not remove or replace the file that was already there.
    EXPECT_EQ(out.entries(), std::vector<std::string>{"a-file"}) << c.message;
  }
}

TEST(RecordCommand, VideoWithoutFfmpegSaysSoAndLeavesNothing) {
  test::TempDir out;
  // env replaces PATH with a folder that is never created, so a search for ffmpeg finds nothing
  // even on a machine that has it. The tool itself must be given as a path with a slash, because
  // env would otherwise look for it in that same PATH.
  const test::ChildResult result =
      test::run_child({"/usr/bin/env", "PATH=" + (out / "no-programs-here").string(), RELIEF_TOOL_PATH, "record",
                       "--dir", kSampleDir.string(), "--out", (out / "intro.mp4").string()},
                      out.path());
  EXPECT_NE(result.exit_code, 0);
  EXPECT_NE(result.err.find("needs 'ffmpeg', which is not on PATH"), std::string::npos) << result.err;
  EXPECT_TRUE(out.entries().empty());
}

// The input folder holds an 18-byte logo.bin and no palette. The failure happens inside the intro,
// and the tool must pass on the intro's own report, module name included, rather than write a GIF.
// Input and output folders are separate so that the output can be checked for emptiness.
TEST(RecordCommand, ALogoTheIntroCannotLoadEndsInItsReport) {
  test::TempDir logo;
  test::TempDir out;
  std::ofstream(logo / "logo.bin") << "not a memory image";
  const test::ChildResult result =
      test::run_tool({"record", "--dir", logo.path().string(), "--out", (out / "intro.gif").string()}, out.path());
  EXPECT_NE(result.exit_code, 0);
  EXPECT_NE(result.err.find("in module KARVEN"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("run-time error report"), std::string::npos) << result.err;
  EXPECT_TRUE(out.entries().empty());
}

// Reads the raw bytes. A file that cannot be opened gives an empty string, so callers first assert
// that the runs which write the files succeeded; otherwise two absent files would compare equal.
std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RecordCommand, FromAndToKeepJustTheRetracesAskedFor) {
  struct Case {
    std::vector<std::string> range;
    std::size_t frames;
    const char* first;  // the retrace that frame 0001 is, as a screenshot names it
  };
  // Both ends are included: 100 to 199 is 100 frames and 400 to 412 is 13. Times are turned into
  // retraces by rounding down and counting from 1: 1.5 x 70.086 = 105.1 gives 106, 2 x 70.086 =
  // 140.2 gives 141, and 141 - 106 + 1 = 36.
  const Case cases[] = {
      {{"--from", "100", "--to", "199"}, 100, "100"},
      {{"--from", "1.5s", "--to", "2s"}, 36, "106"},  // retraces 106 to 141: 1.5 s in, to the one on screen at 2 s
      {{"--from", "400"}, 13, "400"},
      {{"--to", "1"}, 1, "1"},
  };
  for (const Case& c : cases) {
    test::TempDir out;
    // The relative pattern is resolved in the child's working folder. Nothing here creates
    // frames/, so success also shows that the tool makes the folder for a frame pattern, whereas a
    // missing folder for a single file is refused above.
    std::vector<std::string> arguments = {"record", "--dir", kSampleDir.string(), "--out", "frames/%04d.png"};
    arguments.insert(arguments.end(), c.range.begin(), c.range.end());
    const test::ChildResult run = test::run_tool(arguments, out.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> frames = [&] {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(out / "frames")) {
        names.push_back(entry.path().filename().string());
      }
      // Directory iteration has no set order. The names are padded to four digits, so sorting them
      // as text is also sorting by number.
      std::sort(names.begin(), names.end());
      return names;
    }();
    // Fatal, because front() below must not be called on an empty list.
    ASSERT_EQ(frames.size(), c.frames) << c.range[1];
    // Files are numbered from 1 whatever the range, so with --from 400 the file 0001.png holds
    // retrace 400.
    EXPECT_EQ(frames.front(), "0001.png");
    const test::ChildResult shot = test::run_tool(
        {"screenshot", "--dir", kSampleDir.string(), "--at", c.first, "--out", "shot.png"}, out.path());
    ASSERT_EQ(shot.exit_code, 0) << shot.err;
    // Byte equality ties the range to absolute retraces: a range that started one retrace off
    // would give the right number of files but could show another picture.
    EXPECT_EQ(file_text(out / "frames" / "0001.png"), file_text(out / "shot.png")) << c.range[1];
  }
}

TEST(RecordCommand, OutDashWritesTheFileItWouldHaveWrittenToStandardOutput) {
  struct Case {
    std::vector<std::string> to_standard_output;
    std::vector<std::string> to_a_file;
  };
  // Where a streamed case names no --format, the file beside it shows the default: GIF for record,
  // PNG for screenshot and preview.
  const Case cases[] = {
      {{"record", "--out", "-", "--to", "30"}, {"record", "--out", "intro.gif", "--to", "30"}},
      {{"record", "--out", "-", "--format", "webp", "--to", "30"}, {"record", "--out", "intro.webp", "--to", "30"}},
      {{"screenshot", "--out", "-", "--at", "1.5s"}, {"screenshot", "--out", "shot.png", "--at", "1.5s"}},
      {{"screenshot", "--out", "-", "--format", "webp"}, {"screenshot", "--out", "shot.webp"}},
      {{"preview", "--out", "-", "--scale", "2"}, {"preview", "--out", "preview.png", "--scale", "2"}},
  };
  for (const Case& c : cases) {
    test::TempDir out;
    std::vector<std::string> streamed = c.to_standard_output;
    streamed.insert(streamed.end(), {"--dir", kSampleDir.string()});
    const test::ChildResult piped = test::run_tool(streamed, out.path());
    ASSERT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_EQ(piped.err, "");
    // This has to come before the second run, which writes a file into the same folder.
    EXPECT_TRUE(out.entries().empty()) << "nothing but standard output";
    std::vector<std::string> filed = c.to_a_file;
    filed.insert(filed.end(), {"--dir", kSampleDir.string()});
    ASSERT_EQ(test::run_tool(filed, out.path()).exit_code, 0);
    // The folder was empty after the streamed run, so its first entry is the file just written,
    // and the case need not repeat its name.
    EXPECT_EQ(piped.out, file_text(out / out.entries().front())) << c.to_a_file[2];
  }
}

TEST(Reports, EveryFileWrittenIsSaidInOneLineOnATerminalAndQuietSaysNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string line;  // how the line begins
  };
  const std::string dir = kSampleDir.string();
  // The output names are relative so that the start of the printed line is known in full. The
  // pattern case also shows that retraces 2 and 3 are reported under their file numbers, 0001 and
  // 0002.
  const Case cases[] = {
      {{"record", "--dir", dir, "--out", "intro.gif", "--to", "50"}, "wrote intro.gif: "},
      {{"record", "--dir", dir, "--out", "f/%04d.png", "--from", "2", "--to", "3"}, "wrote f/0001.png ... f/0002.png: "},
      {{"screenshot", "--dir", dir, "--out", "shot.png"}, "wrote shot.png: "},
      {{"storyboard", "--dir", dir, "--out", "board.webp"}, "wrote board.webp: "},
      {{"preview", "--dir", dir, "--out", "preview.webp"}, "wrote preview.webp: "},
  };
  for (const Case& c : cases) {
    test::TempDir out;
    const std::optional<std::string> shown = test::run_tool_on_a_terminal(c.arguments, out.path());
    // Skipping leaves the test at once, so the convert checks further down do not run either.
    if (!shown) GTEST_SKIP() << "script(1) is not installed";
    // A search limited to position 0 can match just at the start, so anything shown ahead of the
    // line fails.
    EXPECT_EQ(shown->rfind(c.line, 0), 0u) << *shown;
    EXPECT_EQ(std::count(shown->begin(), shown->end(), '\n'), 1) << "one line: " << *shown;
    std::vector<std::string> quiet = c.arguments;
    // The first run's output is still in the folder, so the repeat is told to replace it.
    quiet.insert(quiet.end(), {"-q", "--force"});
    // The result is an optional, and an empty optional is not equal to "", so a run that could not
    // be made fails here instead of passing as quiet.
    EXPECT_EQ(test::run_tool_on_a_terminal(quiet, out.path()), "") << c.arguments[0] << " -q";
  }
  // Not on a terminal, the same commands say nothing (RecordCommand.WritesJustTheFile... checks them);
  // convert reports on standard error, always, and -q keeps it quiet.
  test::TempDir logo;
  const std::string picture = (kSampleDir / "sample-source.png").string();
  const test::ChildResult said = test::run_tool({"convert", picture, "--out-dir", logo.path().string()}, logo.path());
  EXPECT_EQ(said.out, "");
  // The newline in front means that the "wrote" line must follow at least one other line of the
  // report.
  EXPECT_NE(said.err.find("\nwrote "), std::string::npos) << said.err;
  const test::ChildResult quiet =
      test::run_tool({"convert", picture, "--out-dir", logo.path().string(), "--force", "-q"}, logo.path());
  EXPECT_EQ(quiet.exit_code, 0) << quiet.err;
  // Joining the two streams checks with one comparison that both are empty.
  EXPECT_EQ(quiet.out + quiet.err, "");
}

}  // namespace
}  // namespace relief
