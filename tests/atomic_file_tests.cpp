// The one writer of every output: the umask's mode, no replace without being
// asked even when the target appears late, nothing left on failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/temp_dir.h"
#include "tools/base/tool_errors.h"
#include "tools/output/atomic_file.h"
#include "tools/output/atomic_folder.h"
#include "tools/output/frame_sequence.h"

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

TEST(AtomicFolder, AppearsWholeReplacesOnlyOneOfItsKindWhenAskedAndLeavesNoStaging) {
  test::TempDir folder;
  const std::string marker = ".made-here";
  {
    AtomicFolder site(folder / "site", Overwrite::Refuse, marker);
    site.write("index.html", kBytes);
    EXPECT_FALSE(std::filesystem::exists(folder / "site"));
    site.commit();
  }
  EXPECT_EQ(test::TempDir::entries_of(folder / "site"), (std::vector<std::string>{marker, "index.html"}));
  {
    AtomicFolder site(folder / "late", Overwrite::Refuse, marker);
    site.write("index.html", kBytes);
    std::filesystem::create_directory(folder / "late");
    EXPECT_THROW(site.commit(), ToolError);
  }
  EXPECT_EQ(test::TempDir::entries_of(folder / "late"), std::vector<std::string>{}) << "someone else's stays";
  EXPECT_THROW(AtomicFolder(folder / "site", Overwrite::Refuse, marker), ToolError);
  // Any other folder is never replaced, however forced: it holds no marker.
  std::ofstream(folder / "late" / "notes.txt") << "mine";
  EXPECT_THROW(AtomicFolder(folder / "late", Overwrite::Replace, marker), ToolError);
  EXPECT_EQ(test::TempDir::entries_of(folder / "late"), std::vector<std::string>{"notes.txt"});
  {
    std::ofstream(folder / "site" / "old.txt") << "from the earlier site";
    std::filesystem::create_directories(folder / "site" / "sub" / "deeper");
    std::ofstream(folder / "site" / "sub" / "deeper" / "s.txt") << "nested";
    AtomicFolder site(folder / "site", Overwrite::Replace, marker);
    site.write("relief.js", kBytes);
    site.commit();
  }
  EXPECT_EQ(test::TempDir::entries_of(folder / "site"), (std::vector<std::string>{marker, "relief.js"}))
      << "replaced whole";
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"late", "site"})) << "the old site went with all it held";
}

TEST(AtomicFolder, AFileInTheWayIsNeverReplacedAndAKilledRunsStagingIsCleared) {
  test::TempDir folder;
  std::ofstream(folder / "site") << "a file";
  EXPECT_THROW(AtomicFolder(folder / "site", Overwrite::Replace, ".mark"), ToolError);
  EXPECT_EQ(text_of(folder / "site"), "a file");
  // Process 4194304 is past every pid_max: that run is gone.
  const std::filesystem::path stale = folder / ".other.relief-4194304-00000000.tmp";
  std::filesystem::create_directories(stale / "sub");
  std::ofstream(stale / "index.html") << "half a site";
  std::ofstream(stale / "sub" / "s.txt") << "and a folder of it";
  {
    AtomicFolder site(folder / "other", Overwrite::Refuse, ".mark");
    site.write("index.html", kBytes);
    site.commit();
  }
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"other", "site"}));
}

TEST(LogoFiles, AFailureWhileWritingLeavesNoFileBehind) {
  test::TempDir folder;
  const std::vector<std::uint8_t> bytes(10, 7);
  // The second file cannot be staged: the first one's temporary goes too.
  const FileToWrite unstageable[] = {{"logo.bin", bytes}, {"no-such-folder/logo.pal", bytes}};
  EXPECT_THROW(write_files_atomically(folder.path(), unstageable, Overwrite::Refuse), ToolError);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{});

  // The second rename fails, a folder being in the way: the first file, new, is taken back out.
  std::filesystem::create_directories(folder / "logo.pal" / "inside");
  const FileToWrite blocked[] = {{"logo.bin", bytes}, {"logo.pal", bytes}};
  EXPECT_THROW(write_files_atomically(folder.path(), blocked, Overwrite::Replace), ToolError);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"logo.pal"});

  // A file that was replaced cannot come back: the message says so.
  folder.write("logo.bin", std::vector<std::uint8_t>{1});
  try {
    write_files_atomically(folder.path(), blocked, Overwrite::Replace);
    ADD_FAILURE() << "wrote over a folder";
  } catch (const ToolError& error) {
    EXPECT_NE(std::string(error.what()).find("(already replaced: '" + (folder / "logo.bin").string() + "')"),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"logo.bin", "logo.pal"})) << "no temporary left";
}

}  // namespace
}  // namespace relief::tool
