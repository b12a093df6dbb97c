// The one writer of every output: the umask's mode, no replace without being
// asked even when the target appears late, nothing left on failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/temp_dir.h"
#include "tools/output/atomic_file.h"
#include "tools/tool_support.h"

namespace relief::tool {
namespace {

const std::vector<std::uint8_t> kBytes = {1, 2, 3};

std::string text_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AtomicFile, TakesTheUmasksModeAndAppearsOnlyWhenCommitted) {
  test::TempDir folder;
  const mode_t before = umask(027);
  {
    AtomicFile file(folder / "out.bin", Overwrite::Refuse);
    file.write(kBytes);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.bin"));
    file.commit();
  }
  umask(before);
  struct stat status {};
  ASSERT_EQ(stat((folder / "out.bin").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.bin"});
}

TEST(AtomicFile, ATargetThatAppearsWhileWritingIsNotReplacedWithoutForce) {
  test::TempDir folder;
  {
    AtomicFile file(folder / "out.bin", Overwrite::Refuse);
    file.write(kBytes);
    std::ofstream(folder / "out.bin") << "someone else's";
    EXPECT_THROW(file.commit(), ToolError);
  }
  EXPECT_EQ(text_of(folder / "out.bin"), "someone else's");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.bin"}) << "the temporary is gone";
}

TEST(AtomicFile, WhatIsNeverCommittedLeavesNothing) {
  test::TempDir folder;
  {
    AtomicFile file(folder / "out.bin", Overwrite::Replace);
    file.write(kBytes);
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{});
  {
    AtomicFrameSequence frames([&folder](std::uint64_t n) { return (folder / "new" / std::to_string(n)).string(); },
                               Overwrite::Refuse);
    frames.write_frame(1, [](const std::filesystem::path& path) { std::ofstream(path) << "frame"; });
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{}) << "the folder made for the frames goes too";
}

TEST(AtomicFrameSequence, RefusesAFrameNumberInAFolderName) {
  test::TempDir folder;
  EXPECT_THROW(
      AtomicFrameSequence([&folder](std::uint64_t n) { return (folder / std::to_string(n) / "f.png").string(); },
                          Overwrite::Refuse),
      ToolError);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace relief::tool
