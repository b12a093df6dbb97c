// What an attacker or a clumsy user does to the programs, run as child
// processes with a deadline: nothing blocks, nothing is opened that is not a
// file, nothing is lost or left behind, and every failure says so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include "intro/call_sites.h"
#include "platform/dos/error_report.h"
#include "platform/dos/real_mode_memory.h"
#include "platform/posix/file_descriptor.h"
#include "platform/posix/signals.h"
#include "tests/support/child_process.h"
#include "tests/support/sample_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pc.h"
#include "tools/commands/web_command.h"

namespace relief {
namespace {

using namespace std::chrono_literals;

using test::kSampleDir;
// One limit serves nearly all the child runs below, applied through with_deadline. The two tests
// where a program waits for something that never comes shorten it to 20 s.
constexpr auto kDeadline = 30s;

using test::file_text;
using test::SampleFolder;

// Names, kinds, sizes, modification times and bytes of every entry.
std::map<std::string, std::string> snapshot(const std::filesystem::path& folder) {
  // The map sorts by file name, so two snapshots compare equal whatever order the directory
  // iterator happens to give the entries in.
  std::map<std::string, std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat status {};
    // lstat describes a link itself rather than its target, so a link replaced by a regular file
    // with the same bytes still shows up as a changed mode.
    lstat(entry.path().c_str(), &status);
    // The modification time goes down to the nanosecond, which catches a file rewritten with
    // identical bytes. The access time stays out, because merely reading a file must not count as
    // a change.
    std::string facts = std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
                        std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
    // Contents are read for regular files alone: opening a FIFO here would block the test itself.
    // A folder adds its own mode, size and time but not what lies inside it, so a test that cares
    // about nested entries checks them separately or uses tree_contents.
    if (S_ISREG(status.st_mode)) facts += " " + file_text(entry.path());
    entries[entry.path().filename().string()] = facts;
  }
  return entries;
}

// Takes the setup by value and overwrites whatever deadline it held, so a test that wants a
// shorter one sets it afterwards.
test::ChildSetup with_deadline(test::ChildSetup setup = {}) {
  setup.deadline = kDeadline;
  return setup;
}

// relief on SDL's dummy driver: a window that shows nothing, the report on standard output.
test::ChildSetup on_dummy_driver() {
  test::ChildSetup setup = with_deadline();
  setup.set_env = {{"SDL_VIDEODRIVER", "dummy"}};
  return setup;
}

// relief without a display: an adapter without mode 13, on the terminal alone.
test::ChildSetup without_display() {
  test::ChildSetup setup = with_deadline();
  // SDL_VIDEODRIVER goes as well as the two display variables: a dummy driver inherited from the
  // environment of the test run would otherwise give the child a window again.
  setup.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  return setup;
}

// A built page for `web` to export (each file holding its own name, the
// index the places a one-file page fills in), so that these tests need no `make web`.
const std::filesystem::path& stand_in_page() {
  // A static folder, made at the first call and kept until the test process ends, so the reference
  // returned stays valid for every caller.
  static const test::TempDir page;
  // The initialiser of a static runs once, and a second thread arriving meanwhile waits for it.
  // That matters because the test of concurrent writers calls tool from two threads. It comes
  // after `page`, whose folder it fills.
  static const bool filled = [] {
    for (const char* name : tool::kPageFiles) std::ofstream(page / name) << name;
    for (const char* name : tool::kMakerFiles) std::ofstream(page / name) << name;
    // Written after the loops, so if the index is among the listed names, this text replaces the
    // one that holds just its name.
    std::ofstream(page / "index.html")
        << "<html><body>\n<script src=\"relief-page.js\"></script>\n<script src=\"relief.js\"></script>\n</body></html>";
    return true;
  }();
  // Uses the variable, which exists for the effect of its initialiser, so that the compiler does
  // not warn of it as unused.
  static_cast<void>(filled);
  return page.path();
}

// Runs relief-tool to its end and returns its exit code and output. The first argument must be the
// command: at(0) throws on an empty list. Paths given as relative are resolved by the child in
// working_dir, not in the folder of the test process.
test::ChildResult tool(const std::vector<std::string>& arguments, const std::filesystem::path& working_dir,
                       const test::ChildSetup& setup = with_deadline()) {
  std::vector<std::string> with_page = arguments;
  // `web` gets the small page from stand_in_page appended, so a test that passes its own --page
  // would end up with two.
  if (arguments.at(0) == "web") with_page.insert(with_page.end(), {"--page", stand_in_page().string()});
  return test::run_tool(with_page, working_dir, setup);
}

// Each case spoils one file in a fresh copy of the sample pair, then runs one program on it. The
// deadline turns a blocked open into a failure, and the expected text shows which of the two files
// the program stopped on.
TEST(Faults, FifosDevicesAndLinksNeverBlockAndAreRefusedAsTheRunTimeRefusesThem) {
  // `make` spoils the folder before the run. The exit code depends on the program as much as on
  // the fault: the intro and `trace` stop with 255 and the run-time error's report, while `info`
  // describes the same stop in words and exits with 1.
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    std::vector<std::string> argv;
    int exit_code;
    std::string expected;  // in standard output
  };
  // The sample file is removed first, since mkfifo fails with EEXIST on a name in use. ASSERT_EQ
  // needs a function returning void and leaves just this lambda, so after a failure here the case
  // still runs.
  const auto fifo = [](const char* name) {
    return [name](const std::filesystem::path& folder) {
      std::filesystem::remove(folder / name);
      ASSERT_EQ(mkfifo((folder / name).c_str(), 0644), 0);
    };
  };
  // The target is captured by value because the lambda outlives the call. A relative target is
  // resolved from the folder that holds the link, so "elsewhere/made-by-the-intro" points into the
  // case's own folder.
  const auto link_palette_to = [](const std::string& target) {
    return [target](const std::filesystem::path& folder) {
      std::filesystem::remove(folder / "logo.pal");
      std::filesystem::create_symlink(target, folder / "logo.pal");
    };
  };
  const std::string access_error = "Path/File access error in module KARVEN   at address ";
  // Both reports carry error 75 and differ in the call site: the picture fails where the image is
  // loaded, the palette where it is opened. Comparing the whole report therefore tells a refusal
  // of the right file from a refusal of the other.
  const std::string picture_refused = format_error_report(75, call_site::kLoadImage);
  const std::string palette_refused = format_error_report(75, call_site::kOpenPalette);
  const std::vector<Case> cases = {
      {"a FIFO logo.bin", fifo("logo.bin"), {RELIEF_TOOL_PATH, "trace"}, 255, picture_refused},
      {"a FIFO logo.bin", fifo("logo.bin"), {RELIEF_TOOL_PATH, "info"}, 1, "stops with run-time error 75"},
      {"a FIFO logo.bin", fifo("logo.bin"), {RELIEF_PATH}, 255, picture_refused},
      {"a FIFO logo.pal", fifo("logo.pal"), {RELIEF_TOOL_PATH, "info"}, 1, "stops with run-time error 75"},
      {"a FIFO logo.pal", fifo("logo.pal"), {RELIEF_TOOL_PATH, "trace"}, 255, palette_refused},
      {"logo.pal linked to /dev/zero", link_palette_to("/dev/zero"), {RELIEF_PATH}, 255, palette_refused},
      {"logo.pal linked to /dev/zero",
       link_palette_to("/dev/zero"),
       {RELIEF_TOOL_PATH, "info"},
       1,
       "stops with run-time error 75"},
      {"a dangling logo.pal", link_palette_to("elsewhere/made-by-the-intro"), {RELIEF_PATH}, 255, palette_refused},
      {"a dangling logo.pal",
       link_palette_to("elsewhere/made-by-the-intro"),
       {RELIEF_TOOL_PATH, "trace"},
       255,
       palette_refused},
      {"a dangling logo.pal",
       link_palette_to("elsewhere/made-by-the-intro"),
       {RELIEF_TOOL_PATH, "info"},
       1,
       "stops with run-time error 75"},
  };
  for (const Case& c : cases) {
    SampleFolder folder;
    // The folder exists and the file in it does not, so an open that creates what it misses would
    // succeed through the dangling link and leave a file here. Without this folder such an open
    // would fail anyway and the emptiness check below would prove nothing.
    std::filesystem::create_directory(folder / "elsewhere");
    c.make(folder.path());
    const test::ChildResult result = test::run_child(c.argv, folder.path(), on_dummy_driver());
    const std::string label = std::string(c.what) + ", " + c.argv.back();
    EXPECT_FALSE(result.timed_out) << label;
    EXPECT_EQ(result.exit_code, c.exit_code) << label << result.err;
    EXPECT_NE(result.out.find(c.expected), std::string::npos) << label << ": " << result.out;
    EXPECT_TRUE(std::filesystem::is_empty(folder / "elsewhere")) << label << ": created through the link";
  }
}

TEST(Faults, APaletteLinkedToAFileIsReadAndNeverChanged) {
  SampleFolder folder;
  std::filesystem::rename(folder / "logo.pal", folder / "real.pal");
  std::filesystem::create_symlink("real.pal", folder / "logo.pal");
  // Taken after the link is in place, so the comparison at the end covers both the link and the
  // file it leads to, modification times included.
  const auto before = snapshot(folder.path());
  const test::ChildResult linked = tool({"trace"}, folder.path());
  SampleFolder plain;
  const test::ChildResult direct = tool({"trace"}, plain.path());
  EXPECT_EQ(linked.exit_code, 0);
  // The trace of an ordinary pair is the yardstick: following the link must make no difference to
  // what is printed.
  EXPECT_EQ(linked.out, direct.out);
  EXPECT_EQ(snapshot(folder.path()), before);
}

TEST(Faults, OnlyTheIntroCreatesAMissingPaletteAndOnlyAsANewFile) {
  SampleFolder folder({"logo.bin"});
  test::ChildSetup setup = on_dummy_driver();
  // Once the palette is there the rest of the run is of no interest: SIGTERM ends it cleanly.
  setup.while_running = [&folder](pid_t pid) {
    // Polls for at most 2000 x 5 ms, which is 10 s and well within the deadline. If the palette
    // never appears the signal goes out all the same, and the check for a regular file below
    // reports it.
    for (int i = 0; i < 2000 && !std::filesystem::exists(folder / "logo.pal"); ++i) std::this_thread::sleep_for(5ms);
    kill(pid, SIGTERM);
  };
  const test::ChildResult result = test::run_child({RELIEF_PATH}, folder.path(), setup);
  // A stop is an ordinary end for the intro, hence 0 here, whereas the tool answers a signal with
  // 128 plus its number.
  EXPECT_EQ(result.exit_code, 0) << result.out << result.err;
  ASSERT_TRUE(std::filesystem::is_regular_file(folder / "logo.pal"));
  // At this moment the new palette has been created but holds nothing, so the size is 0 rather
  // than that of a finished palette.
  EXPECT_EQ(std::filesystem::file_size(folder / "logo.pal"), 0u);
}

// `argv` as a user who passes no permission check by being root: root runs it as nobody.
std::vector<std::string> as_a_user(std::vector<std::string> argv) {
  if (geteuid() == 0) {
    const std::string user = std::to_string(test::kUserNobody);
    // setpriv changes the user and group, drops the supplementary groups and then runs what
    // follows "--" in its own place. A command {"x", "y"} becomes {"/usr/bin/setpriv", ..., "--",
    // "x", "y"}, and the exit code seen by the test is still that of x.
    argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups", "--"});
  }
  return argv;
}

// relief and relief-tool where that user may run them: the build's own, or,
// for root, copies in a folder that anyone may search, since the build may
// lie where nobody may enter (a clone in root's home folder).
class ProgramsForAUser {
 public:
  // The member initialisers have already set both paths to the build's programs when this body
  // runs. For an ordinary user they stay so; for root they are copied first and then redirected to
  // the copies, so an object must live as long as the runs that use its paths.
  ProgramsForAUser() {
    if (geteuid() != 0) return;
    // Execute permission alone lets the other user reach a program by its name without listing the
    // folder.
    std::filesystem::permissions(copies_.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_exec);
    // The list holds copies of the two paths, and the members are changed after the loop, so the
    // sources are still the build's files here.
    for (const std::filesystem::path& program : {tool_, intro_}) {
      std::filesystem::copy_file(program, copies_ / program.filename());
    }
    tool_ = copies_ / tool_.filename();
    intro_ = copies_ / intro_.filename();
  }
  std::string tool() const { return tool_.string(); }
  std::string intro() const { return intro_.string(); }

 private:
  test::TempDir copies_;
  // Declared after copies_ and given their values before the constructor body, which relies on
  // both.
  std::filesystem::path tool_ = RELIEF_TOOL_PATH;
  std::filesystem::path intro_ = RELIEF_PATH;
};

// Three programs judge the same folder: `trace` and the intro must print the same report, and
// `info` must name the same error number. Root ignores permission bits, so it needs setpriv to
// make these cases mean anything.
TEST(Faults, TraceInfoAndTheIntroAgreeOnEveryPairAndEveryPermission) {
  if (geteuid() == 0 && !std::filesystem::exists("/usr/bin/setpriv")) GTEST_SKIP() << "no setpriv";
  using std::filesystem::perms;
  struct Case {
    const char* what;
    bool picture;
    bool palette;
    perms folder;  // for everyone: the user is not the folder's owner when root runs the test
    int report;    // the intro's run-time error; 0: it plays
  };
  // Search permission alone lets a program open logo.bin by name but not list the folder, which is
  // enough to play. The wider set adds listing; neither grants writing.
  const perms search = perms::owner_exec | perms::group_exec | perms::others_exec;
  const perms read_and_search = search | perms::owner_read | perms::group_read | perms::others_read;
  const ProgramsForAUser programs;
  // The expected errors also pin the order of the steps. With neither file there, error 70 comes
  // from opening the palette, so that step is reached before the picture is loaded. Error 53 for
  // the picture appears once a palette is present.
  const Case cases[] = {
      {"a folder the user may only search, with the pair", true, true, search, 0},
      {"an unwritable folder without logo.pal", true, false, read_and_search, 70},
      {"an unwritable folder without either file", false, false, read_and_search, 70},
      {"an unwritable folder without logo.bin", false, true, read_and_search, 53},
  };
  for (const Case& c : cases) {
    SampleFolder folder = c.palette ? SampleFolder() : SampleFolder({"logo.bin"});
    if (!c.picture) std::filesystem::remove(folder / "logo.bin");
    // Set last, once the files are arranged: an owner who is not root could no longer add or
    // remove entries after this.
    std::filesystem::permissions(folder.path(), c.folder);
    const std::string dir = folder.path().string();
    const test::ChildResult traced =
        test::run_child(as_a_user({programs.tool(), "trace", "--dir", dir}), "/", with_deadline());
    const test::ChildResult told =
        test::run_child(as_a_user({programs.tool(), "info", "--dir", dir}), "/", with_deadline());
    // The intro runs in its folder: cd there first, as a user can without read permission.
    const test::ChildResult intro = test::run_child(
        as_a_user({"/bin/sh", "-c", "cd \"$0\" && exec \"$1\"", dir, programs.intro()}), "/", on_dummy_driver());
    // Restored before any check, so the folder can be emptied again however the case turns out.
    std::filesystem::permissions(folder.path(), perms::owner_all);
    const std::string label = c.what;
    if (c.report == 0) {
      EXPECT_EQ(traced.exit_code, 0) << label << traced.err;
      EXPECT_EQ(told.exit_code, 0) << label << told.out;
      EXPECT_EQ(intro.exit_code, 0) << label << intro.out << intro.err;
      continue;
    }
    // Error 70 belongs to the opening of the palette and 53 to the loading of the picture, the two
    // failures in the table.
    const CodeAddress where = c.report == 70 ? call_site::kOpenPalette : call_site::kLoadImage;
    EXPECT_EQ(traced.exit_code, kErrorExitCode) << label;
    EXPECT_EQ(traced.out, format_error_report(c.report, where)) << label;
    EXPECT_EQ(intro.out, format_error_report(c.report, where)) << label << intro.err;
    EXPECT_EQ(told.exit_code, 1) << label;
    EXPECT_NE(told.out.find("stops with run-time error " + std::to_string(c.report)), std::string::npos)
        << label << ": " << told.out;
  }
}

// Every command runs with and without a palette, in the logo folder itself, so a stray file
// written to the current folder would show up in the snapshot too.
TEST(Faults, ReadOnlyCommandsLeaveTheLogoFolderByteForByte) {
  const std::vector<std::vector<std::string>> commands = {
      {"trace"},
      {"trace", "--machine", "386sx16"},
      {"info"},
      {"record", "--out", "OUT/intro.gif"},
      {"record", "--out", "OUT/frames/%04d.png"},
      {"screenshot", "--at", "300", "--out", "OUT/shot.png"},
      {"storyboard", "--out", "OUT/board.png"},
      {"preview", "--out", "OUT/preview.png"},
  };
  for (const bool with_palette : {true, false}) {
    for (const auto& command : commands) {
      const SampleFolder logo = with_palette ? SampleFolder() : SampleFolder({"logo.bin"});
      test::TempDir out;
      std::vector<std::string> arguments;
      for (const std::string& argument : command) {
        // Dropping the four characters of "OUT/" and joining the rest to the temporary folder
        // turns "OUT/frames/%04d.png" into frames/%04d.png inside it. Arguments without the prefix
        // pass unchanged.
        arguments.push_back(argument.starts_with("OUT/") ? (out / argument.substr(4)).string() : argument);
      }
      arguments.insert(arguments.end(), {"--dir", logo.path().string()});
      const auto before = snapshot(logo.path());
      const test::ChildResult result = tool(arguments, logo.path());
      // Success and an ordinary refusal are both accepted, since a command may decline a folder
      // without a palette. What matters here is the snapshot that follows.
      EXPECT_LE(result.exit_code, 1) << command[0] << result.err;
      EXPECT_EQ(snapshot(logo.path()), before) << command[0] << (with_palette ? "" : " without logo.pal");
    }
  }
}

// The signal is there from the start of the run, and the output folder must stay empty: no output,
// no temporary and no folder such as frames or site.
TEST(Faults, AStopAtAnyMomentEndsAnOutputCommandWithNothingWritten) {
  const std::vector<std::vector<std::string>> commands = {
      {"record", "--out", "OUT/intro.gif"},
      {"record", "--out", "OUT/frames/%04d.png"},
      {"screenshot", "--at", "5", "--out", "OUT/shot.png"},
      {"storyboard", "--out", "OUT/board.png"},
      {"preview", "--out", "OUT/preview.png"},
      {"web", "--out", "OUT/site"},
      {"web", "--out", "OUT/intro.html"},
      {"convert", (kSampleDir / "sample-source.png").string(), "--out-dir", "OUT/."},
  };
  // The signals are numbered 2, 15 and 1, so the third expected exit code is 129.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const auto& command : commands) {
      test::TempDir out;
      std::vector<std::string> arguments;
      for (const std::string& argument : command) {
        arguments.push_back(argument.starts_with("OUT/") ? (out / argument.substr(4)).string() : argument);
      }
      // `convert` takes a picture as its argument and reads no logo folder; the other commands get
      // the sample pair to work from.
      if (command[0] != "convert") arguments.insert(arguments.end(), {"--dir", kSampleDir.string()});
      test::ChildSetup setup = with_deadline();
      setup.signal_at_start = signal;
      const test::ChildResult result = tool(arguments, out.path(), setup);
      // As a shell says of a command that the signal ended: 130 after Ctrl-C, 143 after SIGTERM.
      EXPECT_EQ(result.exit_code, 128 + signal) << command[0] << " " << signal;
      EXPECT_NE(result.err.find("interrupted; nothing was written"), std::string::npos) << result.err;
      // The folder is also the child's working folder, so anything written by a relative path
      // would be found here as well.
      EXPECT_EQ(out.entries(), std::vector<std::string>{}) << command[0] << " " << signal;
    }
  }
}

// An earlier recording of 412 frames, each file saying which it is.
void write_earlier_recording(const std::filesystem::path& frames) {
  // Makes one level, so the parent folder has to exist already.
  std::filesystem::create_directory(frames);
  // 412 is also the number of frames that a full recording of the sample pair gives, as a later
  // check confirms. The new recording thus has a frame for each of these names and leaves none
  // over.
  for (int n = 1; n <= 412; ++n) {
    // The longest text is "0412.png", eight characters and the terminating zero, so 16 bytes are
    // enough.
    char name[16];
    std::snprintf(name, sizeof name, "%04d.png", n);
    std::ofstream(frames / name) << "earlier frame " << n;
  }
}

// Three ways for a recording to end early, each judged by a snapshot of the earlier frames. The
// modification times in it mean that putting back rewritten copies would not pass.
TEST(Faults, ARecordingThatFailsLeavesTheEarlierOneWhole) {
  struct Case {
    const char* what;
    bool force;
    int signal_at_start;
    bool folder_in_the_way;
    const char* message;
  };
  const Case cases[] = {
      {"a frame that cannot take its place", true, 0, true, "is a folder in the way; nothing was written"},
      {"a stop", true, SIGTERM, false, "interrupted; nothing was written"},
      {"no --force", false, 0, false, "exists already (use --force to replace it)"},
  };
  for (const Case& c : cases) {
    test::TempDir out;
    write_earlier_recording(out / "frames");
    if (c.folder_in_the_way) {
      std::filesystem::remove(out / "frames" / "0300.png");
      // A file cannot be renamed over a folder, and the entry inside keeps this one from being
      // removed as an empty folder. Frame 300 lies in the middle, so the 299 frames before it must
      // also be the earlier ones when the run gives up.
      std::filesystem::create_directories(out / "frames" / "0300.png" / "keep");
    }
    const auto before = snapshot(out / "frames");
    std::vector<std::string> arguments = {"record", "--dir", kSampleDir.string(), "--out",
                                          (out / "frames" / "%04d.png").string()};
    if (c.force) arguments.push_back("--force");
    test::ChildSetup setup = with_deadline();
    setup.signal_at_start = c.signal_at_start;
    const test::ChildResult result = tool(arguments, out.path(), setup);
    // A stop by SIGTERM gives 128 + 15 = 143; the refusals give 1.
    EXPECT_EQ(result.exit_code, c.signal_at_start != 0 ? 128 + c.signal_at_start : 1) << c.what;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
    EXPECT_EQ(snapshot(out / "frames"), before) << c.what;
    if (c.folder_in_the_way) {
      // The snapshot records the folder 0300.png itself but does not look inside, hence this
      // separate check.
      EXPECT_TRUE(std::filesystem::exists(out / "frames" / "0300.png" / "keep"));
    }
  }
  // With --force and nothing in the way the new recording replaces the old one whole.
  test::TempDir out;
  write_earlier_recording(out / "frames");
  const test::ChildResult replaced = tool(
      {"record", "--dir", kSampleDir.string(), "--out", (out / "frames" / "%04d.png").string(), "--force"}, out.path());
  EXPECT_EQ(replaced.exit_code, 0) << replaced.err;
  const auto after = snapshot(out / "frames");
  EXPECT_EQ(after.size(), 412u) << "no staging folder left";
  // Each snapshot entry holds the file's bytes, so one old frame that survived would be counted.
  EXPECT_EQ(std::count_if(after.begin(), after.end(),
                          [](const auto& entry) { return entry.second.find("earlier frame") != std::string::npos; }),
            0);
}

TEST(Faults, AShorterRecordingOverALongerOneLeavesOnlyItsOwnFrames) {
  test::TempDir out;
  write_earlier_recording(out / "frames");
  std::ofstream(out / "frames" / "notes.txt") << "not a frame";
  const test::ChildResult result = tool({"record", "--dir", kSampleDir.string(), "--machine", "386sx16", "--out",
                                         (out / "frames" / "%04d.png").string(), "--force"},
                                        out.path());
  ASSERT_EQ(result.exit_code, 0) << result.err;
  const auto after = snapshot(out / "frames");
  // Before the run there were 412 frames and the notes, 413 entries. This machine's recording is
  // shorter, so a count still at 413 would mean that old frames stayed behind its end.
  EXPECT_LT(after.size(), 413u);
  EXPECT_EQ(std::count_if(after.begin(), after.end(),
                          [](const auto& entry) { return entry.second.find("earlier frame") != std::string::npos; }),
            0);
  EXPECT_EQ(after.count("notes.txt"), 1u) << "only frames of the sequence go";
}

// What lies in `folder`, entry by entry (hidden ones too), by bytes.
std::map<std::string, std::string> tree_contents(const std::filesystem::path& folder) {
  // Unlike snapshot, this goes into subfolders and leaves out modes and times, so the outputs of
  // two separate runs compare equal when their bytes do. An empty folder still counts as an entry,
  // and so does a leftover temporary.
  std::map<std::string, std::string> all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    all[std::filesystem::relative(entry.path(), folder).string()] =
        entry.is_regular_file() ? file_text(entry.path()) : "folder";
  }
  return all;
}

// `arguments` with OUT (and OUT/NAME) in `out`, forced over what is there.
std::vector<std::string> placed(std::vector<std::string> arguments, const std::filesystem::path& out) {
  for (std::string& argument : arguments) {
    // "OUT" alone is the folder itself, as `convert` wants it; the next line handles names inside
    // it. A replaced argument is a full path by then, so the second test does not match it again.
    if (argument == "OUT") argument = out.string();
    if (argument.starts_with("OUT/")) argument = (out / argument.substr(4)).string();
  }
  arguments.push_back("--force");
  return arguments;
}

// Two writers of one output at once, each with --force, each its own
// content: both succeed, and what is left is all of one of them.
TEST(Faults, ConcurrentWritersOfOneOutputEndWithOneWholeOutputOfOneOfThem) {
  // Logo folder `a` is the sample pair and `b` a colour conversion of the sample picture, so
  // commands that differ just in --dir still write different bytes.
  test::TempDir logos;
  std::filesystem::create_directories(logos / "a");
  std::filesystem::create_directories(logos / "b");
  for (const char* name : {"logo.bin", "logo.pal"}) std::filesystem::copy_file(kSampleDir / name, logos / "a" / name);
  const std::string colour = (kSampleDir / "sample-source.png").string();
  ASSERT_EQ(tool({"convert", colour, "--mode", "colour", "--out-dir", (logos / "b").string()}, logos.path()).exit_code,
            0);
  struct Case {
    const char* what;
    std::vector<std::string> first;
    std::vector<std::string> second;
    std::string output;  // OUT/NAME: a file or a folder in OUT
  };
  const std::string a = (logos / "a").string();
  const std::string b = (logos / "b").string();
  const std::vector<Case> cases = {
      {"frames",
       {"record", "--dir", a, "--out", "OUT/fr/%04d.png"},
       {"record", "--dir", a, "--machine", "386sx16", "--out", "OUT/fr/%04d.png"},
       "fr"},
      {"a GIF",
       {"record", "--dir", a, "--out", "OUT/intro.gif"},
       {"record", "--dir", b, "--out", "OUT/intro.gif"},
       "intro.gif"},
      {"the pair",
       {"convert", colour, "--out-dir", "OUT"},
       {"convert", colour, "--mode", "colour", "--out-dir", "OUT"},
       ""},
      {"a site", {"web", "--dir", a, "--out", "OUT/site"}, {"web", "--dir", b, "--out", "OUT/site"}, "site"},
  };
  const auto contents = tree_contents;
  for (const Case& c : cases) {
    // Each command first runs alone, which gives the two whole outputs that the shared folder is
    // compared with.
    test::TempDir first_alone;
    test::TempDir second_alone;
    ASSERT_EQ(tool(placed(c.first, first_alone.path()), first_alone.path()).exit_code, 0) << c.what;
    ASSERT_EQ(tool(placed(c.second, second_alone.path()), second_alone.path()).exit_code, 0) << c.what;
    // A precondition of the test: if both commands wrote the same bytes, a mix of the two could
    // not be told from a whole output.
    ASSERT_NE(contents(first_alone.path()), contents(second_alone.path())) << c.what;
    // How the two runs overlap differs from one time to the next, so the race is run three times,
    // each in a fresh folder.
    for (int trial = 0; trial < 3; ++trial) {
      test::TempDir out;
      // The first writes once alone, so the two meet where both replace.
      ASSERT_EQ(tool(placed(c.first, out.path()), out.path()).exit_code, 0);
      test::ChildResult second_result;
      // The thread stores its result in a variable that the test reads after join, so the two
      // never touch it at once. The checks are made on the main thread.
      std::thread second([&] { second_result = tool(placed(c.second, out.path()), out.path()); });
      const test::ChildResult first_result = tool(placed(c.first, out.path()), out.path());
      second.join();
      EXPECT_EQ(first_result.exit_code, 0) << c.what << ": " << first_result.err;
      EXPECT_EQ(second_result.exit_code, 0) << c.what << ": " << second_result.err;
      const auto left = contents(out.path());
      // The comparison covers names and bytes of the whole tree, so a file from each writer, a
      // lost entry or a leftover temporary all fail.
      EXPECT_TRUE(left == contents(first_alone.path()) || left == contents(second_alone.path()))
          << c.what << ": a mix of " << left.size() << " entries";
    }
  }
}

// convert and web over an earlier output, stopped at moments across their
// run: the earlier output whole, or the new one whole, never a mix or a temporary.
TEST(Faults, AStopAtAnyMomentOfConvertOrWebLeavesTheEarlierOutputOrTheNewOneWhole) {
  const std::string picture = (kSampleDir / "sample-source.png").string();
  test::TempDir colour;
  // A second pair, different from the sample one, so that the earlier site and the newer one can
  // be told apart.
  ASSERT_EQ(tool({"convert", picture, "--mode", "colour", "--out-dir", colour.path().string()}, "/").exit_code, 0);
  struct Case {
    const char* what;
    std::vector<std::string> earlier;
    std::vector<std::string> newer;
  };
  const Case cases[] = {
      {"convert",
       {"convert", picture, "--mode", "colour", "--out-dir", "OUT"},
       {"convert", picture, "--out-dir", "OUT"}},
      {"web",
       {"web", "--dir", colour.path().string(), "--out", "OUT/site"},
       {"web", "--dir", kSampleDir.string(), "--out", "OUT/site"}},
  };
  for (const Case& c : cases) {
    test::TempDir earlier;
    test::TempDir newer;
    ASSERT_EQ(tool(placed(c.earlier, earlier.path()), "/").exit_code, 0);
    ASSERT_EQ(tool(placed(c.newer, newer.path()), "/").exit_code, 0);
    // These two trees serve as references for the 24 runs below, which works because a command
    // writes the same bytes each time it gets the same input.
    const auto earlier_output = tree_contents(earlier.path());
    const auto newer_output = tree_contents(newer.path());
    int stopped = 0;
    // The stop moves 2.5 ms later with each step, from 0 to 23 x 2500 = 57500 microseconds, and
    // the three signals take turns.
    for (int step = 0; step < 24; ++step) {
      const int signal = std::vector<int>{SIGINT, SIGTERM, SIGHUP}[static_cast<std::size_t>(step % 3)];
      test::TempDir out;
      ASSERT_EQ(tool(placed(c.earlier, out.path()), "/").exit_code, 0);
      test::ChildSetup setup = with_deadline();
      setup.while_running = [step, signal](pid_t pid) {
        std::this_thread::sleep_for(std::chrono::microseconds(step * 2500));
        kill(pid, signal);
      };
      const test::ChildResult result = tool(placed(c.newer, out.path()), "/", setup);
      const auto left = tree_contents(out.path());
      const std::string label = std::string(c.what) + " at " + std::to_string(step * 2500) + " us";
      // The run finished before the signal could stop it, so nothing but the new output will do
      // and the step does not count as a stop.
      if (result.exit_code == 0) {
        EXPECT_EQ(left, newer_output) << label;
        continue;
      }
      ++stopped;
      // A stop that comes after the new output is in place ends the run with it there, whole.
      EXPECT_TRUE(left == earlier_output || left == newer_output) << label << ": " << result.err;
      // Two endings are right: the signal itself ended the process, as it does before a program
      // has set up its own handling, or the program noticed the stop and reported it with 128 plus
      // the number.
      EXPECT_TRUE(result.signal == signal ||
                  (result.exit_code == 128 + signal &&
                   result.err.find("interrupted; nothing was written") != std::string::npos))
          << label << ": " << result.exit_code << " " << result.err;
    }
    // Guards against a test that proves nothing: if every run had finished before its signal, no
    // stop would have been tried.
    EXPECT_GT(stopped, 0) << c.what << ": no stop came in time";
  }
}

TEST(Faults, WebForcedReplacesOnlyOneOfItsSitesAndAPairItCanShip) {
  test::TempDir out;
  std::filesystem::create_directories(out / "home" / "sub");
  std::ofstream(out / "home" / "notes.txt") << "mine";
  std::ofstream(out / "home" / "sub" / "s.txt") << "mine too";
  const auto before = tree_contents(out.path());
  // --force here meets a folder of the user's own files. The relative name leads into the working
  // folder, and the tree compared afterwards includes the nested file.
  const test::ChildResult home = tool({"web", "--dir", kSampleDir.string(), "--out", "home", "--force"}, out.path());
  EXPECT_EQ(home.exit_code, 1);
  EXPECT_NE(home.err.find("is not a folder that this command wrote"), std::string::npos) << home.err;
  EXPECT_EQ(tree_contents(out.path()), before);

  // A pair the intro stops on, or one no page should ship, is refused before anything is written.
  SampleFolder huge;
  // Extends the file without writing data, so on a file system with sparse files the 3 GB take
  // almost no space. The size is beyond the 2147483647 that a signed 32-bit number holds.
  std::filesystem::resize_file(huge / "logo.bin", 3'000'000'000);
  SampleFolder palette_folder;
  std::filesystem::remove(palette_folder / "logo.pal");
  // A folder where the palette should be gives the same run-time error 75 as the FIFOs and links
  // further up.
  std::filesystem::create_directory(palette_folder / "logo.pal");
  for (const SampleFolder* logo : {&huge, &palette_folder}) {
    const test::ChildResult refused = tool({"web", "--dir", logo->path().string(), "--out", "site"}, out.path());
    EXPECT_EQ(refused.exit_code, 1);
    // The loop goes over pointers, so the address tells which of the two refusals to expect.
    EXPECT_NE(refused.err.find(logo == &huge ? "no page should ship it" : "run-time error 75"), std::string::npos)
        << refused.err;
    EXPECT_EQ(tree_contents(out.path()), before);
  }
}

TEST(Faults, AMissingFramesFolderIsMadeAndRemovedAgainWhenTheRecordingFails) {
  test::TempDir out;
  // Two levels are missing, `new` and `deeper`. After the stop, the check for an empty folder
  // requires that both are gone, not just the inner one.
  const std::string pattern = (out / "new" / "deeper" / "%04d.png").string();
  test::ChildSetup stopped = with_deadline();
  stopped.signal_at_start = SIGINT;
  EXPECT_EQ(tool({"record", "--dir", kSampleDir.string(), "--out", pattern}, out.path(), stopped).exit_code, 128 + SIGINT);
  EXPECT_EQ(out.entries(), std::vector<std::string>{});
  const test::ChildResult made = tool({"record", "--dir", kSampleDir.string(), "--out", pattern}, out.path());
  EXPECT_EQ(made.exit_code, 0) << made.err;
  EXPECT_EQ(snapshot(out / "new" / "deeper").size(), 412u);
}

TEST(Faults, EveryOutputRefusesAnExistingFileUnlessForced) {
  const std::vector<std::vector<std::string>> commands = {
      {"record", "--out", "OUT/intro.gif"},
      {"screenshot", "--at", "5", "--out", "OUT/shot.png"},
      {"storyboard", "--out", "OUT/board.png"},
      {"preview", "--out", "OUT/preview.png"},
  };
  for (const auto& command : commands) {
    test::TempDir out;
    std::vector<std::string> arguments;
    std::filesystem::path target;
    for (const std::string& argument : command) {
      // Remembers the output's full path, which the test fills beforehand with text of its own and
      // reads back after each run.
      if (argument.starts_with("OUT/")) target = out / argument.substr(4);
      arguments.push_back(argument.starts_with("OUT/") ? target.string() : argument);
    }
    arguments.insert(arguments.end(), {"--dir", kSampleDir.string()});
    std::ofstream(target) << "keep me";
    const test::ChildResult refused = tool(arguments, out.path());
    EXPECT_EQ(refused.exit_code, 1) << command[0];
    EXPECT_NE(refused.err.find("exists already (use --force to replace it)"), std::string::npos) << refused.err;
    EXPECT_EQ(file_text(target), "keep me");
    arguments.push_back("--force");
    // The same arguments with --force added: the run that was refused must now succeed, and the
    // old text must be gone.
    const test::ChildResult forced = tool(arguments, out.path());
    EXPECT_EQ(forced.exit_code, 0) << command[0] << forced.err;
    EXPECT_NE(file_text(target), "keep me");
    EXPECT_EQ(out.entries().size(), 1u) << command[0] << ": no temporary left";
  }
  // play refuses an existing timing log before it plays.
  test::TempDir out;
  std::ofstream(out / "timing.log") << "keep me";
  const test::ChildResult refused =
      tool({"play", "--dir", kSampleDir.string(), "--timing-log", (out / "timing.log").string()}, out.path(),
           on_dummy_driver());
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("exists already (use --force to replace it)"), std::string::npos) << refused.err;
  EXPECT_EQ(file_text(out / "timing.log"), "keep me");
}

// Standard error and whatever the child writes are limited to `bytes` a
// file; SIGXFSZ is ignored so that a write past it fails with EFBIG.
test::ChildResult with_file_size_limit(std::size_t bytes, std::vector<std::string> argv,
                                       const std::filesystem::path& working_dir) {
  // An ignored signal stays ignored across fork and exec, so the setting made here reaches the
  // command through prlimit. The object has to live until run_child returns; after that the test
  // process has its former disposition back.
  const ScopedSignalDisposition too_large_is_an_error(SIGXFSZ, SIG_IGN);
  // prlimit sets the limit on itself and then runs the command in its own place, so the exit code
  // is the command's.
  argv.insert(argv.begin(), {"/usr/bin/prlimit", "--fsize=" + std::to_string(bytes), "--"});
  return test::run_child(argv, working_dir, with_deadline());
}

TEST(Faults, AWriteThatFailsLeavesNoTemporaryBehind) {
  if (!std::filesystem::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit";
  const std::vector<std::vector<std::string>> commands = {
      {RELIEF_TOOL_PATH, "convert", (kSampleDir / "sample-source.png").string(), "--out-dir", "OUT"},
      {RELIEF_TOOL_PATH, "record", "--dir", kSampleDir.string(), "--out", "OUT/intro.gif"},
      {RELIEF_TOOL_PATH, "record", "--dir", kSampleDir.string(), "--out", "OUT/frames/%04d.png", "--scale", "4"},
      {RELIEF_TOOL_PATH, "storyboard", "--dir", kSampleDir.string(), "--out", "OUT/board.png"},
      {RELIEF_SAMPLE_LOGO_PATH, "--out-dir", "OUT"},
  };
  for (const auto& command : commands) {
    test::TempDir out;
    std::vector<std::string> argv;
    for (const std::string& argument : command) {
      argv.push_back(argument == "OUT"              ? out.path().string()
                     : argument.starts_with("OUT/") ? (out / argument.substr(4)).string()
                                                    : argument);
    }
    // At 4096 bytes a file, each command must have at least one output larger than that, or it
    // would succeed and fail the check for exit code 1.
    const test::ChildResult result = with_file_size_limit(4096, argv, out.path());
    EXPECT_EQ(result.exit_code, 1) << command[1];
    EXPECT_NE(result.err.find("cannot write"), std::string::npos) << command[1] << ": " << result.err;
    // The message should speak of the output the user asked for. Temporaries carry ".relief-" in
    // their names, so that text must not appear.
    EXPECT_EQ(result.err.find(".relief-"), std::string::npos) << "names a temporary: " << result.err;
    EXPECT_EQ(out.entries(), std::vector<std::string>{}) << command[1];
  }
}

// The pid of a child that has ended and been reaped.
pid_t a_pid_that_is_gone() {
  const pid_t pid = fork();
  // _exit skips the exit handlers and stream buffers copied from the test process, which would
  // otherwise run or be written a second time.
  if (pid == 0) _exit(0);
  // Until it is waited for, an ended child still occupies its pid and would look alive to a check
  // by number.
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(Faults, TheTemporariesOfAKilledRunAreRemovedByTheNextOne) {
  test::TempDir out;
  // The temporaries below carry the pid of their writer, which decides their fate: those of an
  // ended process go, and one whose process still runs, here the test itself, must stay.
  const std::string gone = std::to_string(a_pid_that_is_gone());
  const std::string alive = std::to_string(getpid());
  std::ofstream(out / (".intro.gif.relief-" + gone + "-0badc0de.tmp")) << "half a GIF";
  std::filesystem::create_directory(out / (".relief-frames-" + gone + "-0badc0de.tmp"));
  std::ofstream(out / (".relief-frames-" + gone + "-0badc0de.tmp") / "0001.png") << "a staged frame";
  const std::string running = ".other.gif.relief-" + alive + "-00000001.tmp";
  std::ofstream(out / running) << "still being written";
  // It begins and ends like a temporary but has no pid in the middle, so it must be left alone.
  std::ofstream(out / ".hidden.relief-notes.tmp") << "not ours";
  const test::ChildResult result = tool({"record", "--dir", kSampleDir.string(), "--out", "intro.gif"}, out.path());
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(out.entries(), (std::vector<std::string>{".hidden.relief-notes.tmp", running, "intro.gif"}));

  // A run killed while it writes leaves at most its temporary, which the next run takes away.
  test::TempDir killed;
  test::ChildSetup setup = with_deadline();
  // SIGKILL cannot be caught, so this run gets no chance to tidy up after itself and the next one
  // has to.
  setup.while_running = [](pid_t pid) { test::signal_when_held(pid, SIGKILL); };
  tool({"record", "--dir", kSampleDir.string(), "--out", "intro.gif", "--scale", "4"}, killed.path(), setup);
  const test::ChildResult next = tool({"record", "--dir", kSampleDir.string(), "--out", "again.gif"}, killed.path());
  EXPECT_EQ(next.exit_code, 0);
  const std::vector<std::string> left = killed.entries();
  // Both outcomes are allowed because the kill may come before or after the GIF is in place. A
  // temporary left over fails either way.
  EXPECT_TRUE(left == std::vector<std::string>{"again.gif"} ||
              left == (std::vector<std::string>{"again.gif", "intro.gif"}))
      << left.size();
}

TEST(Faults, StandardOutputThatCannotBeWrittenIsAFailure) {
  // Writes to /dev/full fail with ENOSPC, which gives a full disk without filling one.
  const FileDescriptor full(open("/dev/full", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(full.is_open());
  test::TempDir bad_pair;
  // Sends `trace` down its error path, whose report also goes to standard output. Being unable to
  // print that report must give exit code 1 like the other cases.
  std::ofstream(bad_pair / "logo.bin") << "not a memory image";
  const std::vector<std::vector<std::string>> commands = {
      {"trace", "--dir", kSampleDir.string()},
      {"info", "--dir", kSampleDir.string()},
      {"trace", "--dir", bad_pair.path().string()},
      {"--help"},
      {"--version"},
      {"trace", "--help"},
  };
  for (const auto& command : commands) {
    for (const bool closed : {false, true}) {
      test::ChildSetup setup = with_deadline();
      setup.stdout_fd = closed ? -1 : full.get();
      setup.close_stdout = closed;
      const test::ChildResult result = tool(command, "/", setup);
      const std::string label = command[0] + " " + command.back() + (closed ? " >&-" : " >/dev/full");
      EXPECT_EQ(result.exit_code, 1) << label;
      // The two conditions have different causes, and the message must name the right one: a
      // closed descriptor gives EBADF, the full device ENOSPC.
      const std::string said =
          std::string("cannot write to standard output: ") + std::strerror(closed ? EBADF : ENOSPC);
      EXPECT_NE(result.err.find(said), std::string::npos) << label << ": " << result.err;
    }
  }
  // A command that prints nothing loses nothing on a closed standard output.
  test::TempDir out;
  test::ChildSetup closed = with_deadline();
  closed.close_stdout = true;
  EXPECT_EQ(tool({"record", "--dir", kSampleDir.string(), "--out", "intro.gif"}, out.path(), closed).exit_code, 0);
}

// A stand-in for ffmpeg, first on PATH.
class FakeEncoder : public test::TempDir {
 public:
  // The stream is a temporary object, closed at the end of its statement. Linux refuses to execute
  // a file that is still open for writing, so it has to be closed before the tool starts the
  // script.
  explicit FakeEncoder(const std::string& script) {
    std::ofstream(path() / "ffmpeg") << "#!/bin/sh\n" << script << "\n";
    std::filesystem::permissions(path() / "ffmpeg", std::filesystem::perms::owner_all);
  }
  test::ChildSetup setup() const {
    test::ChildSetup setup = with_deadline();
    // The folder goes in front of the existing PATH rather than in its place, because the scripts
    // still need cat, touch and sleep from there. The setup names this object's folder, so the
    // object must outlive the run.
    setup.set_env = {{"PATH", path().string() + ":" + std::getenv("PATH")}};
    return setup;
  }
};

// Each script goes wrong in its own way, several with exit code 0, and in all of them the earlier
// video must survive byte for byte with no second file beside it.
TEST(Faults, AnEncoderThatMisbehavesCannotHoldTheToolNorPassForSuccess) {
  struct Case {
    const char* what;
    const char* script;
    const char* message;
  };
  // In the scripts, `for last; do :; done` walks through the arguments and leaves the final one,
  // the output path, in $last. The last case recognises the tool's reading back by the word copy
  // among the arguments: the writing run succeeds and the later one fails.
  const Case cases[] = {
      {"writes nothing and exits 0", "cat >/dev/null; exit 0", "ffmpeg ended without writing the video"},
      {"stops reading and exits 0", "exec 0<&-; exit 0", "cannot feed ffmpeg: Broken pipe"},
      {"fails", "cat >/dev/null; exit 3", "ffmpeg failed (exit code 3)"},
      // As ffmpeg 5.1 does on a full disk: the trailer is lost, the exit code still 0.
      {"reports an error and exits 0",
       "for last; do :; done; cat >\"$last\"; echo '[mp4 @ 0x1] Error writing trailer: No space left on device' >&2",
       "ffmpeg reported an error ([mp4 @ 0x1] Error writing trailer: No space left on device); nothing was written"},
      // Says nothing and exits 0, but what it wrote does not demux whole.
      {"writes a file that does not read back",
       "case \" $* \" in *' copy '*) echo \"$6: moov atom not found\" >&2; exit 1;; esac; for last; do :; done; "
       "cat >\"$last\"",
       "the video does not read back whole: ffmpeg failed (exit code 1: intro.mp4: moov atom not found)"},
  };
  for (const Case& c : cases) {
    const FakeEncoder encoder(c.script);
    test::TempDir out;
    std::ofstream(out / "intro.mp4") << "the earlier video";
    const test::ChildResult result =
        tool({"record", "--dir", kSampleDir.string(), "--out", "intro.mp4", "--force"}, out.path(), encoder.setup());
    EXPECT_EQ(result.exit_code, 1) << c.what;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.what << ": " << result.err;
    EXPECT_EQ(out.entries(), std::vector<std::string>{"intro.mp4"}) << c.what;
    EXPECT_EQ(file_text(out / "intro.mp4"), "the earlier video") << c.what;
  }
  // Stops reading but keeps running: a stop still ends the tool, and the encoder with it.
  const FakeEncoder stuck("touch started; exec sleep 600");
  test::TempDir out;
  test::ChildSetup setup = stuck.setup();
  // Far shorter than the encoder's 600 s, so a tool that waited for it to end would be reported as
  // timed out.
  setup.deadline = 20s;
  setup.while_running = [&out](pid_t pid) {
    for (int i = 0; i < 2000 && !std::filesystem::exists(out / "started"); ++i) std::this_thread::sleep_for(5ms);
    // Gives the tool time to go on feeding a pipe that nobody empties, so that the stop meets it
    // there rather than at the start.
    std::this_thread::sleep_for(200ms);
    kill(pid, SIGTERM);
  };
  const test::ChildResult result =
      tool({"record", "--dir", kSampleDir.string(), "--out", "intro.mp4"}, out.path(), setup);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 128 + SIGTERM);
  EXPECT_NE(result.err.find("interrupted; nothing was written"), std::string::npos) << result.err;
  EXPECT_EQ(out.entries(), std::vector<std::string>{"started"});
}

TEST(Faults, TheTerminalKeyWaitTakesAStopThatCameBeforeIt) {
  SampleFolder folder;
  // A pseudo-terminal plays the part of the user's terminal. O_NOCTTY keeps it from becoming the
  // controlling terminal of the test process, and the master stays open to the end because closing
  // it would hang up the other side.
  const FileDescriptor master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(master.is_open());
  ASSERT_EQ(grantpt(master.get()), 0);
  // The other side cannot be opened until it is unlocked, so these two calls come before the open.
  ASSERT_EQ(unlockpt(master.get()), 0);
  const FileDescriptor terminal(open(ptsname(master.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
  ASSERT_TRUE(terminal.is_open());
  termios before{};
  tcgetattr(terminal.get(), &before);
  for (const int signal : {SIGTERM, SIGHUP}) {
    test::ChildSetup setup = without_display();
    setup.stdin_fd = terminal.get();
    setup.stdout_fd = terminal.get();
    // The signal precedes the wait for a key, and no key is ever typed. A wait that began without
    // noticing the earlier signal would last until the deadline.
    setup.signal_at_start = signal;
    setup.deadline = 20s;
    const test::ChildResult result = test::run_child({RELIEF_PATH}, folder.path(), setup);
    EXPECT_FALSE(result.timed_out) << "the wait missed signal " << signal;
    // Without a display the intro has already stopped with a run-time error, so it keeps that exit
    // code instead of 128 plus the signal.
    EXPECT_EQ(result.exit_code, kErrorExitCode);
    termios after{};
    tcgetattr(terminal.get(), &after);
    // c_lflag holds echo and line editing, which a wait for a single key turns off. They must be
    // back as they were, or the user's shell would no longer show what is typed.
    EXPECT_EQ(after.c_lflag, before.c_lflag);
  }
}

TEST(Faults, TheFarHeapNeverReachesIntoTheVideoWindowNorEndsBeforeItStarts) {
  VirtualClock clock{kPowerOnTime};
  std::vector<MemoryByte> space = RealModeMemory::address_space();
  VgaAdapter adapter(clock, RealModeMemory::video_window(space), true, AccessCosts{});
  // Segments count in paragraphs of 16 bytes, so the difference of the two is multiplied by 16 to
  // get bytes.
  constexpr std::uint32_t kWholeHeap = (RealModeMemory::kFarHeapEnd - RealModeMemory::kFarHeapStart) * 16u;
  // The limit given lies beyond kFarHeapEnd and must gain nothing. One paragraph more than the
  // whole heap is refused, the whole heap then fits exactly, which also shows that the refusal
  // took nothing, and after that not even 16 bytes are left.
  RealModeMemory past_the_window(space, adapter, 0xB000);
  EXPECT_FALSE(past_the_window.allocate(kWholeHeap + 16).has_value());
  ASSERT_TRUE(past_the_window.allocate(kWholeHeap).has_value());
  EXPECT_FALSE(past_the_window.allocate(16).has_value());
  // This limit lies below the start of the heap. Subtracting the two as unsigned numbers would
  // wrap round to a huge size, so even a single paragraph must be refused.
  RealModeMemory before_the_start(space, adapter, 0x0800);
  EXPECT_FALSE(before_the_start.allocate(16).has_value());
}

}  // namespace
}  // namespace relief
