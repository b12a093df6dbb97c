// The window host as a user meets it: relief and relief-tool play as child
// processes on SDL's "dummy" video driver or on no display at all, and the
// window's close button on a program that would otherwise never end.
#include "platform/hosts/window/window_host.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "intro/call_sites.h"
#include "platform/dos/error_report.h"
#include "platform/hosts/headless/headless_host.h"
#include "tests/support/child_process.h"
#include "tests/support/sample_folder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pc.h"
#include "tools/commands/trace_command.h"
#include "tools/play/timing_log.h"

namespace relief {
namespace {

using test::file_text;
using test::kSampleDir;
using test::SampleFolder;

// Under the sanitizers: what SDL leaves when the display it is given cannot be opened.
const std::string kDisplayLeaks =
    "print_suppressions=0:suppressions=" +
    (std::filesystem::path(RELIEF_SOURCE_DIR) / "tests/support/sdl_display_leaks.supp").string();

// A child on SDL's "dummy" video driver, which shows nothing.
test::ChildSetup on_dummy_driver() {
  test::ChildSetup setup;
  setup.set_env = {{"SDL_VIDEODRIVER", "dummy"}};
  return setup;
}

// Waits for the vertical retrace as the intro does, forever.
[[noreturn]] void wait_for_retraces(PortIo& ports) {
  // The first inner loop sits out a retrace already under way, so the second one ends at the start
  // of a new retrace. With the second loop alone, a call in mid-retrace would go straight through
  // and count the same retrace again.
  for (;;) {
    while ((ports.inPort(0x3DA) & 0x08) != 0) {
    }
    while ((ports.inPort(0x3DA) & 0x08) == 0) {
    }
  }
}

// Runs the window in this process, once for SDL_QUIT and once for the window's own close event.
// The program given to it never returns, so run_in_window can only come back because the event
// ended it.
TEST(WindowHost, ClosingTheWindowEndsAProgramThatWouldNeverEndWithExitZeroAndItsFilesClosed) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  for (const SDL_Event& event : {quit, close}) {
    // A fresh folder and directory descriptor for each round, so data.bin from the first event is
    // not there for the second.
    test::TempDir folder;
    const FileDescriptor directory(open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    PcConfig config;
    config.directory_fd = directory.get();
    std::promise<void> running;
    // The closer blocks on the promise until the program has set its mode and opened its file. An
    // event pushed earlier could come before SDL was set up, or before there was an open file to
    // close.
    std::thread closer([started = running.get_future(), event]() {
      started.wait();
      SDL_Event pushed = event;
      SDL_PushEvent(&pushed);
    });
    // Counted after the directory is opened, so its descriptor is in both counts and cancels out.
    const int descriptors_before = test::open_descriptors();
    const int exit_code = run_in_window(
        [&running](RunTimeServices& run_time, PortIo& ports) {
          run_time.setScreenMode({0x2000, 0x0010}, kGraphicsMode);
          // Left open on purpose: the program never closes it, so the equal descriptor counts
          // below show that ending the run does.
          run_time.openBinaryFile({0x2000, 0x0020}, "data.bin", 1);
          running.set_value();
          wait_for_retraces(ports);
        },
        config, {});
    // Joined before `running` and the folder go out of scope, and before the next round starts a
    // closer of its own.
    closer.join();
    EXPECT_EQ(exit_code, 0) << event.type;
    EXPECT_EQ(test::open_descriptors(), descriptors_before) << event.type;
  }
}

// Twelve frames that differ in screen and colour registers, one retrace each,
// charging some stores so that emulated time also moves between waits.
void twelve_frames(RunTimeServices& run_time, PortIo& ports) {
  run_time.setScreenMode({0x2000, 0x0010}, kGraphicsMode);
  run_time.setByteAccessBase(kVideoSegment);
  for (std::uint8_t frame = 1; frame <= 12; ++frame) {
    // Each frame steps through memory with its own stride and writes its own value, so no two
    // screens are alike. The largest offset is 639 * 12 = 7668, well within 16 bits.
    for (std::uint16_t i = 0; i < 640; ++i) run_time.pokeByte(static_cast<std::uint16_t>(i * frame), frame);
    // Port 0x3C8 takes the colour's index and three writes to 0x3C9 its red, green and blue. The
    // values are frame * 5, at most 60, which fits the DAC's six bits.
    ports.outPort(0x3C8, frame);
    for (int channel = 0; channel < 3; ++channel) ports.outPort(0x3C9, static_cast<std::uint8_t>(frame * 5));
    while ((ports.inPort(0x3DA) & 0x08) != 0) {
    }
    while ((ports.inPort(0x3DA) & 0x08) == 0) {
    }
  }
}

// Keeps "<n> <screen crc> <dac crc>" for every retrace start.
class TraceLines final : public FrameSink {
 public:
  // The line has the same form that the test below puts together from the timing log, so the two
  // lists can be compared as strings.
  void on_retrace_start(const FrameView& frame) override {
    lines.push_back(tool::trace_line(frame.retrace_number, frame_crcs(frame)));
  }
  std::vector<std::string> lines;
};

// Plays the same program headless and in the window under equal costs, then compares number,
// screen CRC and colour CRC retrace by retrace. The headless run is the reference; the window's
// side is read back from its timing log.
TEST(WindowHost, TheWindowShowsTheHeadlessRunsFramesEachNoEarlierThanDue) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // In the second case a store costs about 1/500 of a frame, so the 640 stores of one frame take
  // about 1.28 frames and a retrace can fall among them. Port reads are free there, so the stores
  // alone move the time on.
  for (const AccessCosts costs : {AccessCosts{}, AccessCosts{.video_store = kFrameTicks / 500, .port_access = 0}}) {
    PcConfig config;
    config.costs = costs;
    test::RecordingConsole console;
    TraceLines headless;
    ASSERT_EQ(run_headless(twelve_frames, config, console, &headless), 0);
    tool::TimingLog log;
    WindowOptions options;
    options.observer = &log;
    ASSERT_EQ(run_in_window(twelve_frames, config, options), 0);
    std::istringstream text(log.text());
    std::vector<std::string> shown;
    // The first word of a log line is its kind. The rest of the line is read even for kinds that
    // are skipped, or its fields would be taken for the next kind.
    for (std::string kind; text >> kind;) {
      std::string rest;
      std::getline(text, rest);
      if (kind != "retrace") continue;
      std::istringstream fields(rest);
      std::string number, screen, dac;
      std::int64_t ideal = 0, actual = 0;
      fields >> number >> ideal >> actual >> screen >> dac;
      EXPECT_GE(actual, ideal) << "retrace " << number;
      // The two times are left out: they differ from run to run, and the headless lines have none.
      shown.push_back(number + " " + screen + " " + dac);
    }
    EXPECT_EQ(shown, headless.lines) << "video store cost " << costs.video_store;
    // Two empty lists would be equal as well; the program waits for twelve retraces, so fewer
    // lines would mean that the comparison had proved little.
    EXPECT_GE(headless.lines.size(), 12u);
  }
}

TEST(WindowHost, ReliefIgnoresItsArgumentsAndAGoodRunPrintsNothing) {
  SampleFolder folder;
  const auto before = folder.entries();
  const test::ChildResult result =
      test::run_child({RELIEF_PATH, "--help", "-x", "logo.bin"}, folder.path(), on_dummy_driver());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(folder.entries(), before);
  // The list of entries is compared above; this compares the content of a file that the program
  // reads with the sample it was copied from.
  EXPECT_EQ(file_text(folder / "logo.pal"), file_text(kSampleDir / "logo.pal"));
}

TEST(WindowHost, WithoutADisplayTheAdapterHasNoModeThirteenAndAHintSaysWhatToDo) {
  // Earlier tests set SDL_VIDEODRIVER in this very process, so it has to go before SDL is tried
  // here.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(name);
  // Tries what SDL finds with none of the variables set. If it opens a driver that shows pictures,
  // the case without a display cannot be made on this machine and the test is skipped; "offscreen"
  // shows nothing, so the test goes on.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    // Copied into a string before SDL_Quit, since the skip message needs the name after SDL has
    // shut down.
    const std::string driver = SDL_GetCurrentVideoDriver();
    SDL_Quit();
    if (driver != "offscreen") GTEST_SKIP() << "this machine has a display without X11 or Wayland: " << driver;
  }
  SampleFolder folder;
  const std::string hint = ": no display found; set DISPLAY, or use 'relief-tool record'\n";
  for (const char* program : {RELIEF_PATH, RELIEF_TOOL_PATH}) {
    std::vector<std::string> argv = {program};
    // Compared as strings: the two paths are plain char pointers, and == on those would compare
    // addresses.
    const bool tool = program == std::string(RELIEF_TOOL_PATH);
    if (tool) argv.push_back("play");
    // Without XDG_RUNTIME_DIR libwayland would complain before the hint, were Wayland tried.
    test::ChildSetup setup;
    setup.unset_env = {"XDG_RUNTIME_DIR"};
    const test::ChildResult result = test::run_child(argv, folder.path(), setup);
    EXPECT_EQ(result.exit_code, kErrorExitCode) << program;
    // The program's own report stays on standard output, while the hint, which starts with the
    // name of the program that ran, goes to standard error.
    EXPECT_EQ(result.out, format_error_report(5, call_site::kSwitchToGraphics)) << program;
    EXPECT_EQ(result.err, (tool ? "relief-tool" : "relief") + hint) << program;
  }
  test::ChildSetup gone;
  // A display that is named but has no server behind it gets another message, which repeats the
  // name so that the user can see which setting to check.
  gone.set_env = {{"DISPLAY", ":250"}, {"LSAN_OPTIONS", kDisplayLeaks}};
  gone.unset_env = {"XDG_RUNTIME_DIR"};
  const test::ChildResult result = test::run_child({RELIEF_PATH}, folder.path(), gone);
  EXPECT_EQ(result.exit_code, kErrorExitCode);
  EXPECT_EQ(result.err, "relief: cannot open display ':250'; check DISPLAY, or use 'relief-tool record'\n");
}

// A pseudo-terminal: the child's side and the test's (the keyboard and screen).
class PseudoTerminal {
 public:
  PseudoTerminal() {
    // O_NOCTTY on both sides keeps the terminal from becoming the test process's controlling
    // terminal. The order matters: grantpt and unlockpt have to come before the child's side can
    // be opened by name.
    master_ = FileDescriptor(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    EXPECT_TRUE(master_.is_open());
    EXPECT_EQ(grantpt(master_.get()), 0);
    EXPECT_EQ(unlockpt(master_.get()), 0);
    slave_ = FileDescriptor(open(ptsname(master_.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    EXPECT_TRUE(slave_.is_open());
  }
  int child_side() const { return slave_.get(); }
  int keyboard() const { return master_.get(); }
  // Asks through the test's own descriptor for the child's side, which stays open, so the mode can
  // still be read after the child has ended.
  termios mode() const {
    termios mode{};
    tcgetattr(slave_.get(), &mode);
    return mode;
  }

 private:
  FileDescriptor master_;
  FileDescriptor slave_;
};

TEST(WindowHost, AMissingPictureReportsToAFileWithoutWaitingEvenWithATerminalForInput) {
  SampleFolder folder({"logo.pal"});
  PseudoTerminal terminal;
  test::ChildSetup setup = on_dummy_driver();
  // Only standard input is the terminal; standard output is still captured. Nothing is typed here,
  // so a child that waited for a key would not get one.
  setup.stdin_fd = terminal.child_side();
  const test::ChildResult result = test::run_child({RELIEF_PATH}, folder.path(), setup);
  EXPECT_EQ(result.exit_code, kErrorExitCode);
  EXPECT_EQ(result.out, format_error_report(53, call_site::kLoadImage));
}

// What the child wrote on the terminal up to `wanted`; empty if it stopped
// writing for ten seconds first.
std::string read_until(int fd, const std::string& wanted) {
  std::string seen;
  char buffer[256];
  // Searches all the text so far, not just the last piece, because `wanted` may be split over two
  // reads. What follows it in the same read is returned too.
  while (seen.find(wanted) == std::string::npos) {
    pollfd output{fd, POLLIN, 0};
    // The ten seconds start again with each piece of output. A timeout gives 0 and an error -1,
    // and both end in the empty string.
    if (poll(&output, 1, 10'000) != 1) return "";
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return "";
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  return seen;
}

TEST(WindowHost, OnATerminalTheReportWaitsForAKeyAndLeavesTheTerminalAsItWas) {
  SampleFolder folder({"logo.pal"});
  PseudoTerminal terminal;
  const termios before = terminal.mode();
  std::string shown;
  test::ChildSetup setup = on_dummy_driver();
  setup.stdin_fd = terminal.child_side();
  setup.stdout_fd = terminal.child_side();
  setup.while_running = [&](pid_t pid) {
    // Collected before any key is typed, so an echo of the typed keys cannot get into the text
    // that is compared.
    shown = read_until(terminal.keyboard(), std::string(kKeyPrompt));
    // The wait empties the keyboard buffer first: a key typed before that is
    // lost, so keep typing until the child has gone.
    siginfo_t info{};
    // WNOHANG makes waitid return 0 with si_pid still 0 while the child runs, which is why `info`
    // starts zeroed. WNOWAIT leaves the ended child to be reaped, so that run_child can still
    // collect its exit code.
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0) {
      const char key = 'q';
      EXPECT_EQ(write(terminal.keyboard(), &key, 1), 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  const test::ChildResult result = test::run_child({RELIEF_PATH}, folder.path(), setup);
  EXPECT_EQ(result.exit_code, kErrorExitCode);
  // A terminal normally turns "\n" into "\r\n" on output. Carriage returns are taken out of both
  // texts, so only the line feeds have to agree.
  std::erase(shown, '\r');
  std::string report = format_error_report(53, call_site::kLoadImage) + "\r\n" + std::string(kKeyPrompt);
  std::erase(report, '\r');
  EXPECT_EQ(shown, report);
  const termios after = terminal.mode();
  // The local flags hold line editing and echo, the settings that reading a single key without
  // Enter has to change.
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST(WindowHost, TheToolsPlaySaysWhatTheReportMeansBeforeItsKeyWaitNotAfter) {
  // logo.bin does exist here, but as plain text. The inner block closes the stream, so the text is
  // in the file before the child starts.
  SampleFolder folder({"logo.pal"});
  { std::ofstream(folder / "logo.bin") << "not a memory image"; }
  PseudoTerminal terminal;
  std::string said_before_the_key;
  test::ChildSetup setup = on_dummy_driver();
  setup.stdin_fd = terminal.child_side();
  setup.stdout_fd = terminal.child_side();
  // The shell execs the tool, so `pid` is the tool's own and the loop below ends when the tool
  // does.
  setup.while_running = [&](pid_t pid) {
    EXPECT_NE(read_until(terminal.keyboard(), std::string(kKeyPrompt)), "");
    // Said as the wait begins, just after the prompt: no key is typed until then.
    for (int i = 0; i < 1000 && said_before_the_key.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      said_before_the_key = file_text(folder / "said");
    }
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0) {
      const char key = 'k';
      EXPECT_EQ(write(terminal.keyboard(), &key, 1), 1);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  };
  // Its standard error in a file, to be read while it waits.
  const test::ChildResult result =
      test::run_child({"/bin/sh", "-c", "exec \"$0\" play 2> said", RELIEF_TOOL_PATH}, folder.path(), setup);
  EXPECT_EQ(result.exit_code, kErrorExitCode);
  const std::string explanation =
      "relief-tool: logo.bin is not a memory image: convert a picture with relief-tool convert.\n";
  EXPECT_EQ(said_before_the_key, explanation);
  // Read again after the exit: a second copy printed after the wait would make the file longer
  // than the explanation.
  EXPECT_EQ(file_text(folder / "said"), explanation) << "said once, before the wait";
}

// With --loop the playing does not end by itself, so the exit code has to come from the signal:
// 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP.
TEST(WindowHost, TheToolsPlayEndsOnCtrlCSigtermAndSighupWith128PlusTheSignalEvenLooping) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SampleFolder folder;
    test::ChildSetup setup = on_dummy_driver();
    setup.while_running = [signal](pid_t pid) { test::signal_when_held(pid, signal); };
    const test::ChildResult result =
        test::run_tool({"play", "--loop", "--timing-log", "timing.log"}, folder.path(), setup);
    EXPECT_EQ(result.exit_code, 128 + signal) << signal;
    EXPECT_EQ(result.out, "") << signal;
    const std::string log = file_text(folder / "timing.log");
    // The log has to begin with its "start" line and also hold an "end" line, which shows that the
    // signal let the run finish its log instead of cutting it off.
    EXPECT_EQ(log.rfind("start ", 0), 0u) << signal;
    EXPECT_NE(log.find("\nend "), std::string::npos) << signal;
  }
}

TEST(WindowHost, ReliefIgnoresCtrlCWhileSigtermAndSighupEndItCleanly) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SampleFolder folder;
    test::ChildSetup setup = on_dummy_driver();
    setup.while_running = [signal](pid_t pid) {
      test::signal_when_held(pid, SIGINT);
      // Gives SIGINT time to act before the second signal is sent; sent at once, the second could
      // hide that the first had ended the run.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      kill(pid, signal);
    };
    const test::ChildResult result = test::run_child({RELIEF_PATH}, folder.path(), setup);
    // Tells a run that the signal ended from one that run_child had to stop. Unlike the tool's
    // play, relief then exits with 0, not 128 plus the signal.
    EXPECT_FALSE(result.timed_out) << signal;
    EXPECT_EQ(result.exit_code, 0) << signal;
    EXPECT_EQ(result.out, "") << signal;
  }
}

TEST(WindowHost, PlaysOptionsAreChecked) {
  struct Case {
    std::vector<std::string> options;
    int exit_code;          // 2 for a usage error, 1 for a folder that is not there
    const char* named;      // what the one line of the message names
  };
  const Case cases[] = {
      {{"--scale", "0"}, 2, "'0'"},
      {{"--scale", "17"}, 2, "'17'"},
      {{"--dir", "no-such-folder"}, 1, "'no-such-folder'"},
      {{"--frobnicate"}, 2, "'--frobnicate'"},
  };
  SampleFolder folder;
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"play"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // On the dummy driver, so that an option wrongly accepted would open no real window.
    const test::ChildResult result = test::run_tool(arguments, folder.path(), on_dummy_driver());
    EXPECT_EQ(result.exit_code, c.exit_code) << c.options.front() << result.err;
    EXPECT_TRUE(result.err.starts_with("relief-tool: ")) << c.options.front() << result.err;
    EXPECT_NE(result.err.find(c.named), std::string::npos) << c.options.front() << result.err;
  }
}

}  // namespace
}  // namespace relief
