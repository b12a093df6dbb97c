// relief-tool record, screenshot and preview run as a user runs them: good
// runs write just their file, bad ones say why, exit non-zero and leave
// nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/support/child_process.h"
#include "tests/support/sample_folder.h"
#include "tests/support/temp_dir.h"

namespace relief {
namespace {

using test::kSampleDir;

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
    arguments.insert(arguments.end(), {"--dir", kSampleDir.string(), "--out", (out / c.name).string()});
    const test::ChildResult result = test::run_tool(arguments, out.path());
    EXPECT_EQ(result.exit_code, 0) << c.name << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(out.entries(), std::vector<std::string>{c.name});
  }
}

TEST(RecordCommand, BadRequestsSayWhyAndLeaveNothing) {
  struct Case {
    std::vector<std::string> arguments;  // "OUT/" is the output folder
    const char* message;
  };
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
  };
  for (const Case& c : cases) {
    test::TempDir out;
    std::ofstream(out / "a-file") << "in the way";
    std::vector<std::string> arguments;
    for (std::string argument : c.arguments) {
      if (argument.starts_with("OUT/")) argument = (out / argument.substr(4)).string();
      arguments.push_back(argument);
    }
    if (std::find(arguments.begin(), arguments.end(), "--dir") == arguments.end()) {
      arguments.insert(arguments.end(), {"--dir", kSampleDir.string()});
    }
    const test::ChildResult result = test::run_tool(arguments, out.path());
    EXPECT_NE(result.exit_code, 0) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(out.entries(), std::vector<std::string>{"a-file"}) << c.message;
  }
}

TEST(RecordCommand, VideoWithoutFfmpegSaysSoAndLeavesNothing) {
  test::TempDir out;
  const test::ChildResult result =
      test::run_child({"/usr/bin/env", "PATH=" + (out / "no-programs-here").string(), RELIEF_TOOL_PATH, "record",
                       "--dir", kSampleDir.string(), "--out", (out / "intro.mp4").string()},
                      out.path());
  EXPECT_NE(result.exit_code, 0);
  EXPECT_NE(result.err.find("needs 'ffmpeg', which is not on PATH"), std::string::npos) << result.err;
  EXPECT_TRUE(out.entries().empty());
}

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

}  // namespace
}  // namespace relief
