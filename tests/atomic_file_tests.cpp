// The one writer of every output: the umask's mode, no replace without being
// asked even when the target appears late, nothing left on failure.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <functional>
#include <thread>

#include "tests/support/temp_dir.h"
#include "tools/base/tool_errors.h"
#include "tools/output/atomic_file.h"
#include "tools/output/atomic_folder.h"
#include "tools/output/frame_sequence.h"

namespace relief::tool {
namespace {

// Tests the writers that put output in place in one step: AtomicFile for a file,
// AtomicFrameSequence for numbered frames, AtomicFolder for a folder and write_files_atomically
// for a group of files. The common pattern is to construct a writer on a target in a fresh
// TempDir, write, and then either commit or let it go out of scope. Inner blocks make the writer's
// destructor run before the folder is listed, so a leftover temporary would show up in entries().
const std::vector<std::uint8_t> kBytes = {1, 2, 3};

// Reads the whole file byte for byte. A file that cannot be opened gives an empty string rather
// than an error, so a missing file shows up as a text mismatch.
std::string text_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AtomicFile, TakesTheUmasksModeAndAppearsOnlyWhenCommitted) {
  test::TempDir folder;
  // umask sets the mask for the whole process and returns the earlier one. That one is put back
  // after the commit, so later tests in the same process are not affected.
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
  // A new file starts from 0666, and the mask 027 takes away group write and everything for
  // others: 0666 & ~027 = 0640. A temporary file created with private permissions and merely
  // renamed would show 0600 here.
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.bin"});
}

TEST(AtomicFile, ATargetThatAppearsWhileWritingIsNotReplacedWithoutForce) {
  test::TempDir folder;
  {
    AtomicFile file(folder / "out.bin", Overwrite::Refuse);
    file.write(kBytes);
    // The target did not exist when the writer was constructed, so a check made at that point
    // would have passed. The refusal has to come from commit itself.
    std::ofstream(folder / "out.bin") << "someone else's";
    EXPECT_THROW(file.commit(), ToolError);
  }
  EXPECT_EQ(text_of(folder / "out.bin"), "someone else's");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.bin"}) << "the temporary is gone";
}

TEST(AtomicFile, WhatIsNeverCommittedLeavesNothing) {
  test::TempDir folder;
  {
    // Uses Replace, so that the absence of the file comes from the missing commit and not from a
    // refusal.
    AtomicFile file(folder / "out.bin", Overwrite::Replace);
    file.write(kBytes);
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{});
  {
    // The folder "new" does not exist yet, so the sequence has to make it for the frame. As
    // nothing is committed, it must remove both the frame and the folder.
    AtomicFrameSequence frames([&folder](std::uint64_t n) { return (folder / "new" / std::to_string(n)).string(); },
                               Overwrite::Refuse);
    frames.write_frame(1, [](const std::filesystem::path& path) { std::ofstream(path) << "frame"; });
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{}) << "the folder made for the frames goes too";
}

TEST(AtomicFrameSequence, RefusesAFrameNumberInAFolderName) {
  test::TempDir folder;
  // Here the number lands in the folder part of the path, giving a different folder for each
  // frame. The constructor refuses the pattern, so no folder is made.
  EXPECT_THROW(
      AtomicFrameSequence([&folder](std::uint64_t n) { return (folder / std::to_string(n) / "f.png").string(); },
                          Overwrite::Refuse),
      ToolError);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{});
}

// Errors name the user's paths, never the staging folder the frames wait in.
TEST(AtomicFrameSequence, ErrorsNameTheFramesNotWhereTheyWait) {
  test::TempDir folder;
  const auto frame_path = [&folder](std::uint64_t n) { return (folder / "fr" / (std::to_string(n) + ".png")).string(); };
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> writer;
    std::string message;
  };
  const Case cases[] = {
      {"a writer's error naming the frame and its folder",
       [](const std::filesystem::path& staged) {
         throw ToolError("cannot write '" + staged.string() + "' in '" + staged.parent_path().string() + "'");
       },
       "cannot write '" + frame_path(1) + "' in '" + (folder / "fr").string() + "'"},
      {"a frame the writer never made", [](const std::filesystem::path&) {},
       "cannot write '" + frame_path(1) + "': No such file or directory"},
  };
  for (const Case& c : cases) {
    try {
      AtomicFrameSequence frames(frame_path, Overwrite::Refuse);
      frames.write_frame(1, c.writer);
      frames.commit(1);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const ToolError& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.what;
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{}) << c.what;
  }
}

// A folder that is there but takes no files is said to be so, not "No such file or directory".
TEST(AtomicFile, AFolderThatTakesNoFilesIsSaidToBeOne) {
  if (!std::filesystem::exists("/proc/self/status")) GTEST_SKIP() << "no /proc";
  try {
    AtomicFile file("/proc/self/x.html", Overwrite::Replace);
    ADD_FAILURE() << "made a file in /proc";
  } catch (const ToolError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot write in '/proc/self': it takes no new files (it is in the proc file system, the kernel's "
              "view of itself); choose a folder of your own");
  }
}

TEST(AtomicFolder, AppearsWholeFillsAnEmptyFolderAndReplacesOnlyWhatItWrote) {
  test::TempDir folder;
  const std::string marker = ".made-here";
  {
    AtomicFolder site(folder / "site", Overwrite::Refuse, marker);
    site.write("index.html", kBytes);
    EXPECT_FALSE(std::filesystem::exists(folder / "site"));
    EXPECT_EQ(site.commit(), std::vector<std::string>{});
  }
  EXPECT_EQ(test::TempDir::entries_of(folder / "site"), (std::vector<std::string>{marker, "index.html"}));
  EXPECT_EQ(text_of(folder / "site" / marker), "index.html\n") << "the marker lists what it wrote";
  EXPECT_THROW(AtomicFolder(folder / "site", Overwrite::Refuse, marker), ToolError);
  // A folder that a user fills meanwhile is theirs; one they just made, empty, takes the site unforced.
  {
    AtomicFolder site(folder / "late", Overwrite::Replace, marker);
    site.write("index.html", kBytes);
    std::filesystem::create_directory(folder / "late");
    std::ofstream(folder / "late" / "notes.txt") << "mine";
    EXPECT_THROW(site.commit(), ToolError);
  }
  EXPECT_EQ(test::TempDir::entries_of(folder / "late"), std::vector<std::string>{"notes.txt"});
  std::filesystem::create_directory(folder / "made");
  {
    AtomicFolder site(folder / "made", Overwrite::Refuse, marker);
    site.write("index.html", kBytes);
    site.commit();
  }
  EXPECT_EQ(test::TempDir::entries_of(folder / "made"), (std::vector<std::string>{marker, "index.html"}));
  // Any other folder is never written into, however forced: it holds no marker.
  EXPECT_THROW(AtomicFolder(folder / "late", Overwrite::Replace, marker), ToolError);
  EXPECT_EQ(test::TempDir::entries_of(folder / "late"), std::vector<std::string>{"notes.txt"});
  // What the user added to a site stays and is named; what the earlier site wrote goes.
  std::ofstream(folder / "site" / "robots.txt") << "the user's";
  std::filesystem::create_directories(folder / "site" / "photos" / "deeper");
  std::ofstream(folder / "site" / "photos" / "deeper" / "s.jpg") << "the user's too";
  {
    AtomicFolder site(folder / "site", Overwrite::Replace, marker);
    site.write("relief.js", kBytes);
    EXPECT_EQ(site.commit(), (std::vector<std::string>{"photos/", "robots.txt"}));
  }
  EXPECT_EQ(test::TempDir::entries_of(folder / "site"),
            (std::vector<std::string>{marker, "photos", "relief.js", "robots.txt"}));
  EXPECT_EQ(text_of(folder / "site" / "photos" / "deeper" / "s.jpg"), "the user's too");
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"late", "made", "site"})) << "no staging left";
}

TEST(AtomicFolder, AFileInTheWayIsNeverReplacedAndAKilledRunsStagingIsCleared) {
  test::TempDir folder;
  std::ofstream(folder / "site") << "a file";
  // Replace covers a folder holding the marker, not a plain file of that name.
  EXPECT_THROW(AtomicFolder(folder / "site", Overwrite::Replace, ".mark"), ToolError);
  EXPECT_EQ(text_of(folder / "site"), "a file");
  // Process 4194304 is past every pid_max: that run is gone.
  const std::filesystem::path stale = folder / ".other.relief-4194304-00000000.tmp";
  std::filesystem::create_directories(stale / "sub");
  std::ofstream(stale / "index.html") << "half a site";
  std::ofstream(stale / "sub" / "s.txt") << "and a folder of it";
  {
    // The stale folder's name holds this target's name, "other", and the number of the process
    // that made it. Writing to the same target clears it away, including its subfolder.
    AtomicFolder site(folder / "other", Overwrite::Refuse, ".mark");
    site.write("index.html", kBytes);
    site.commit();
  }
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"other", "site"}));
}

// `work` in a child process, as a user who passes no permission check by
// being root (root runs it as nobody). Its exit code says whether it ran
// through (0), threw (1) or could not become that user (3).
pid_t start_as_a_user(const std::function<void()>& work) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
  try {
    work();
  } catch (...) {
    _exit(1);
  }
  _exit(0);
}

int exit_code_of(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A folder that its writers may write in and search but not read (0333), in
// a folder they may search, as a user makes a drop box.
class WriteOnlyFolder {
 public:
  WriteOnlyFolder() {
    std::filesystem::permissions(scratch_.path(), std::filesystem::perms(0711));
    std::filesystem::create_directory(path());
    std::filesystem::permissions(path(), std::filesystem::perms(0333));
  }
  ~WriteOnlyFolder() { std::filesystem::permissions(path(), std::filesystem::perms(0700)); }
  std::filesystem::path path() const { return scratch_ / "drop"; }
  // Its entries, read with the reading allowed for a moment.
  std::vector<std::string> entries() const {
    std::filesystem::permissions(path(), std::filesystem::perms(0733));
    std::vector<std::string> names = test::TempDir::entries_of(path());
    std::filesystem::permissions(path(), std::filesystem::perms(0333));
    return names;
  }

 private:
  test::TempDir scratch_;
};

// Whether process `pid` waits for a lock another holds, as /proc/locks shows a waiter ("->").
bool waits_for_a_lock(pid_t pid) {
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, arrow, kind, advisory, mode, owner;
    fields >> number >> arrow >> kind >> advisory >> mode >> owner;
    if (arrow == "->" && owner == std::to_string(pid)) return true;
  }
  return false;
}

// Every writer's moves wait while another writer holds the folder's lock,
// also in a folder that they may not read.
TEST(FolderLock, EveryWriterWaitsForTheLockEvenWhereItMayNotReadTheFolder) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> write;
    const char* written;
  };
  const std::vector<std::uint8_t> bytes = kBytes;
  const Case cases[] = {
      {"the pair",
       [&bytes](const std::filesystem::path& folder) {
         const FileToWrite pair[] = {{"logo.bin", bytes}, {"logo.pal", bytes}};
         write_files_atomically(folder, pair, Overwrite::Replace);
       },
       "logo.bin"},
      {"a file",
       [&bytes](const std::filesystem::path& folder) {
         AtomicFile file(folder / "intro.html", Overwrite::Replace);
         file.write(bytes);
         file.commit();
       },
       "intro.html"},
      {"a site",
       [&bytes](const std::filesystem::path& folder) {
         AtomicFolder site(folder / "site", Overwrite::Replace, ".mark");
         site.write("index.html", bytes);
         site.commit();
       },
       "site"},
      {"frames",
       [](const std::filesystem::path& folder) {
         AtomicFrameSequence frames([&folder](std::uint64_t n) { return (folder / (std::to_string(n) + ".png")).string(); },
                                    Overwrite::Replace);
         frames.write_frame(1, [](const std::filesystem::path& path) { std::ofstream(path) << "frame"; });
         frames.commit(1);
       },
       "1.png"},
  };
  for (const Case& c : cases) {
    WriteOnlyFolder drop;
    int held[2];
    int release[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(release), 0);
    const std::filesystem::path folder = drop.path();
    const pid_t holder = start_as_a_user([&] {
      close(held[0]);
      close(release[1]);
      const OutputFolder output(folder);
      const FolderLock lock = output.lock();
      char byte = 1;
      if (::write(held[1], &byte, 1) != 1 || read(release[0], &byte, 1) < 0) throw ToolError("no word");
    });
    close(held[1]);
    close(release[0]);
    char byte = 0;
    ASSERT_EQ(read(held[0], &byte, 1), 1) << c.what << ": the holder took no lock (" << exit_code_of(holder) << ")";
    const pid_t writer = start_as_a_user([&] {
      close(release[1]);  // the holder lets go when the parent alone closes it
      c.write(folder);
    });
    // The writer either waits for the lock, or writes past it.
    bool waited = false;
    int status = 0;
    for (int i = 0; i < 20000 && !waited; ++i) {
      if (waitpid(writer, &status, WNOHANG) == writer) break;
      waited = waits_for_a_lock(writer);
      if (!waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(waited) << c.what << ": moved in while another writer held the lock";
    close(release[1]);
    close(held[0]);
    EXPECT_EQ(exit_code_of(holder), 0) << c.what;
    const int written = exit_code_of(writer);
    if (waited) {
      EXPECT_EQ(written, 0) << c.what;
    }
    const std::vector<std::string> left = drop.entries();
    EXPECT_NE(std::find(left.begin(), left.end(), c.written), left.end()) << c.what;
    EXPECT_EQ(std::find(left.begin(), left.end(), ".relief-lock"), left.end()) << c.what << ": the lock file stays";
  }
}

// Eight writers of the pair at once, each its own, into a folder they may not
// read: every round ends with one writer's pair, never a mix.
TEST(FolderLock, ConcurrentWritersOfThePairNeverLeaveAMix) {
  constexpr int kWriters = 8;
  for (int round = 0; round < 20; ++round) {
    WriteOnlyFolder drop;
    const std::filesystem::path folder = drop.path();
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < kWriters; ++w) {
      writers.push_back(start_as_a_user([&folder, &start, w] {
        close(start[1]);
        char byte = 0;
        // All start together, once the parent closes its end.
        if (read(start[0], &byte, 1) < 0) throw ToolError("no start");
        const std::vector<std::uint8_t> picture(4000, static_cast<std::uint8_t>(w));
        const std::vector<std::uint8_t> palette(768, static_cast<std::uint8_t>(w));
        const FileToWrite pair[] = {{"logo.bin", picture}, {"logo.pal", palette}};
        write_files_atomically(folder, pair, Overwrite::Replace);
      }));
    }
    close(start[0]);
    close(start[1]);
    for (const pid_t writer : writers) EXPECT_EQ(exit_code_of(writer), 0) << "round " << round;
    std::filesystem::permissions(folder, std::filesystem::perms(0733));
    const std::vector<std::uint8_t> picture = test::file_bytes(folder / "logo.bin");
    const std::vector<std::uint8_t> palette = test::file_bytes(folder / "logo.pal");
    ASSERT_FALSE(picture.empty());
    ASSERT_FALSE(palette.empty());
    EXPECT_EQ(picture[0], palette[0]) << "round " << round << ": one writer's logo.bin with another's logo.pal";
    EXPECT_EQ(test::TempDir::entries_of(folder), (std::vector<std::string>{"logo.bin", "logo.pal"}));
    std::filesystem::permissions(folder, std::filesystem::perms(0333));
  }
}

// A lock that cannot be had is refused in one line, with nothing moved in.
TEST(FolderLock, ALockFileInTheWayIsRefusedAndNothingIsWritten) {
  test::TempDir folder;
  std::filesystem::create_directory(folder / ".relief-lock");
  const FileToWrite pair[] = {{"logo.bin", kBytes}, {"logo.pal", kBytes}};
  try {
    write_files_atomically(folder.path(), pair, Overwrite::Refuse);
    ADD_FAILURE() << "wrote without a lock";
  } catch (const ToolError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot lock '" + folder.path().string() +
                  "' against other writers: .relief-lock there is not a lock file; nothing was written");
  }
  EXPECT_EQ(folder.entries(), std::vector<std::string>{".relief-lock"});
}

// Names that only look like a killed run's temporaries are someone else's:
// a number no process id can be is no writer of ours.
TEST(OutputFolder, KeepsWhatOnlyLooksLikeATemporaryOfAKilledRun) {
  test::TempDir folder;
  const std::vector<std::string> planted = {".x.relief-99999999999-abc.tmp", ".x.relief-4299161600-abc.tmp",
                                            ".x.relief--5-abc.tmp", ".x.relief-12.tmp"};
  for (const std::string& name : planted) std::ofstream(folder / name) << "someone's";
  std::ofstream(folder / ".x.relief-4194304-abc.tmp") << "a killed run's";
  { const OutputFolder output(folder.path()); }
  std::vector<std::string> kept = planted;
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(folder.entries(), kept);
}

TEST(LogoFiles, AFailureWhileWritingLeavesNoFileBehind) {
  test::TempDir folder;
  const std::vector<std::uint8_t> bytes(10, 7);
  // The second file cannot be staged: the first one's temporary goes too.
  const FileToWrite unstageable[] = {{"logo.bin", bytes}, {"no-such-folder/logo.pal", bytes}};
  EXPECT_THROW(write_files_atomically(folder.path(), unstageable, Overwrite::Refuse), ToolError);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{});
  // The folders made for the pair go with it.
  EXPECT_THROW(write_files_atomically(folder / "made" / "deeper", unstageable, Overwrite::Refuse), ToolError);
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
