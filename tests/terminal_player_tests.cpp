// relief-tool play in a terminal as a user meets it: a tmux pane of a known
// size, its keys sent and its cells read back, the terminal's mode compared
// before and after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/hosts/terminal/status_line.h"
#include "platform/posix/file_descriptor.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace relief {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kSampleDir = fs::path(RELIEF_SOURCE_DIR) / "assets";

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StatusLine, GoesUnderThePictureOrOnTheLastRowAndIsCutBeforeItsPromptNeverInsideACharacter) {
  struct Case {
    std::string text;
    TerminalSize size;
    CellArea picture;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Bad logo.", {80, 24}, {10, 0, 60, 22}, "\x1b[23;1H\x1b[0m\x1b[2KBad logo. Press a key."},
      {"Bad logo.", {80, 24}, {8, 0, 64, 24}, "\x1b[24;1H\x1b[0m\x1b[2KBad logo. Press a key."},
      {"320 \u00d7 200 is too much", {24, 24}, {0, 0, 24, 24}, "\x1b[24;1H\x1b[0m\x1b[2K320 \u00d7 200\u2026 Press a key."},
      {"Bad logo.", {10, 24}, {0, 0, 10, 24}, "\x1b[24;1H\x1b[0m\x1b[2K\u2026 Press a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(status_line(c.text, " Press a key.", c.size, c.picture), c.expected) << c.text << " " << c.size.columns;
  }
}

// tmux as PATH finds it; empty when it is not installed.
std::string tmux_program() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (access((fs::path(folder) / "tmux").c_str(), X_OK) == 0) return (fs::path(folder) / "tmux").string();
  }
  return {};
}

// A word for the shell: in single quotes.
std::string quoted(const std::string& word) {
  std::string out = "'";
  for (const char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A tmux server of its own with one pane of `columns` x `rows` that runs
// `command` in the folder, noting the terminal's mode before and after and
// the command's exit code; the pane stays for reading after the command ends.
class TmuxPane {
 public:
  TmuxPane(int columns, int rows, const std::string& command, const fs::path& folder)
      : socket_(temp_ / "tmux.socket") {
    const std::string script = "stty -g > " + quoted((temp_ / "before").string()) + "; " + command + " 2> " +
                               quoted((temp_ / "stderr").string()) + "; echo $? > " +
                               quoted((temp_ / "rc.tmp").string()) + "; stty -g > " +
                               quoted((temp_ / "after").string()) + "; mv " + quoted((temp_ / "rc.tmp").string()) +
                               " " + quoted((temp_ / "rc").string()) + "; exec sleep 60";
    tmux({"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows), "-c", folder.string(),
          "sh", "-c", script});
  }
  ~TmuxPane() { tmux({"kill-server"}); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // The pane's text, with its colours as escape sequences when `colours`.
  std::string capture(bool colours) const {
    std::vector<std::string> arguments{"capture-pane", "-p"};
    if (colours) arguments.push_back("-e");
    return tmux(arguments).out;
  }
  void send_keys(const std::string& keys) const { tmux({"send-keys", "-l", keys}); }
  std::string title() const { return tmux({"display-message", "-p", "#{pane_title}"}).out; }
  // The command's process: the pane's shell's one child.
  pid_t command_pid() const {
    const std::string shell = tmux({"display-message", "-p", "#{pane_pid}"}).out;
    const std::string pid = std::to_string(std::stoi(shell));
    return static_cast<pid_t>(std::stoi(file_text("/proc/" + pid + "/task/" + pid + "/children")));
  }

  // The command's exit code once it has ended, or none within `timeout`.
  std::optional<int> exit_code(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      if (fs::exists(temp_ / "rc")) return std::stoi(file_text(temp_ / "rc"));
      std::this_thread::sleep_for(20ms);
    }
    return std::nullopt;
  }
  std::string mode_before() const { return file_text(temp_ / "before"); }
  std::string mode_after() const { return file_text(temp_ / "after"); }
  std::string error_output() const { return file_text(temp_ / "stderr"); }
  fs::path file(const std::string& name) const { return temp_ / name; }

 private:
  test::ChildResult tmux(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {tmux_program(), "-S", socket_.string(), "-f", "/dev/null"});
    return test::run_child(arguments, temp_.path());
  }

  test::TempDir temp_;
  fs::path socket_;
};

// tmux keeps 24-bit colours where the terminal outside it says it shows them.
std::string play_command(const std::string& arguments) {
  return "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER COLORTERM=truecolor " + quoted(RELIEF_TOOL_PATH) +
         " play " + arguments;
}

bool have_tmux() { return !tmux_program().empty(); }

// The brightest cell of a captured pane: where the sweep's light is.
struct Spot {
  int column = -1;
  int brightness = -1;
};

// The sum of a cell's two colours' channels where the light is.
constexpr int kLightBrightness = 1000;
// At most this bright all over: the reveal's black, the fade's first steps.
constexpr int kDarkBrightness = 200;

// Reads truecolour cells (38;2 and 48;2 sequences) off a capture with colours.
Spot brightest_cell(const std::string& capture) {
  Spot spot;
  int foreground = 0;
  int background = 0;
  int column = 0;
  for (std::size_t i = 0; i < capture.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(capture[i]);
    if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
      const std::size_t end = capture.find('m', i);
      if (end == std::string::npos) break;
      std::istringstream codes(capture.substr(i + 2, end - i - 2));
      std::vector<int> numbers;
      for (std::string part; std::getline(codes, part, ';');) numbers.push_back(part.empty() ? 0 : std::stoi(part));
      for (std::size_t k = 0; k < numbers.size(); ++k) {
        if ((numbers[k] == 38 || numbers[k] == 48) && k + 4 < numbers.size() && numbers[k + 1] == 2) {
          (numbers[k] == 38 ? foreground : background) = numbers[k + 2] + numbers[k + 3] + numbers[k + 4];
          k += 4;
        } else if (numbers[k] == 0 || numbers[k] == 39 || numbers[k] == 49) {
          if (numbers[k] != 49) foreground = 0;
          if (numbers[k] != 39) background = 0;
        }
      }
      i = end;
    } else if (c == '\n') {
      column = 0;
    } else if ((c & 0xC0) != 0x80) {
      if (foreground + background > spot.brightness) spot = {column, foreground + background};
      ++column;
    }
  }
  return spot;
}

// The retraces of the fade's hold at white, where the screen does not change.
constexpr std::int64_t kHoldFirst = 156;
constexpr std::int64_t kHoldLast = 286;

// "retrace <n> <ideal> <actual> <screen> <dac>" lines by n, and the n of every "present".
struct TimingLogLines {
  std::map<std::uint64_t, std::string> retraces;  // n -> "<n> <screen> <dac>"
  std::vector<std::uint64_t> presented;
};

TimingLogLines read_timing_log(const fs::path& path) {
  TimingLogLines lines;
  std::istringstream in(file_text(path));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    std::uint64_t number = 0;
    words >> kind >> number;
    if (kind == "retrace") {
      std::string ideal, actual, screen, dac;
      words >> ideal >> actual >> screen >> dac;
      lines.retraces[number] = std::to_string(number) + " " + screen + " " + dac;
    } else if (kind == "present") {
      lines.presented.push_back(number);
    }
  }
  return lines;
}

TEST(TerminalPlayer, TheSweepsLightMovesAcrossTheCellsAndTheTerminalIsGivenBackAsItWas) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  test::TempDir logs;
  const TmuxPane pane(80, 24, play_command("--terminal=symbols --timing-log " + quoted((logs / "timing").string())),
                      kSampleDir);
  // The sweep's 93 frames last 1.3 s from the start; a capture takes a few
  // ms. Its light is near white; the reveal that follows is black at once.
  std::vector<Spot> spots;
  const auto until = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < until) {
    const Spot spot = brightest_cell(pane.capture(true));
    if (spot.brightness < kDarkBrightness && !spots.empty()) break;
    if (spot.brightness >= kLightBrightness && (spots.empty() || spots.back().column != spot.column)) {
      spots.push_back(spot);
    }
    std::this_thread::sleep_for(10ms);
  }
  std::string seen;
  for (const Spot& spot : spots) seen += std::to_string(spot.column) + " ";
  ASSERT_EQ(pane.exit_code(15s), 0) << pane.error_output();
  EXPECT_EQ(pane.mode_after(), pane.mode_before());
  // The light comes in on the left, travels right across the logo, turns and
  // goes back: its cell moves one way, then the other (a cell's worth of
  // jitter allowed on each way, where the light is near a cell's edge).
  ASSERT_GE(spots.size(), 6U) << seen;
  const auto peak = std::max_element(spots.begin(), spots.end(),
                                     [](const Spot& a, const Spot& b) { return a.column < b.column; });
  EXPECT_GE(peak->column - spots.front().column, 30) << seen;
  EXPECT_GE(peak->column - spots.back().column, 30) << seen;
  int wrong_way = 0;
  for (auto spot = spots.begin() + 1; spot != spots.end(); ++spot) {
    const bool going_out = spot <= peak;
    wrong_way += (going_out ? spot->column < (spot - 1)->column : spot->column > (spot - 1)->column) ? 1 : 0;
  }
  EXPECT_LE(wrong_way, 2) << seen;
  // Given back: the user's screen again, nothing of the picture on it.
  EXPECT_EQ(pane.capture(true).find("\x1b[38;2"), std::string::npos);
  EXPECT_EQ(pane.error_output(), "");

  // Every picture shown is one of the trace's frames, and it came in order.
  std::map<std::uint64_t, std::string> golden;
  std::istringstream trace(file_text(fs::path(RELIEF_SOURCE_DIR) / "tests/golden/sample.trace"));
  for (std::string line; std::getline(trace, line);) golden[std::stoull(line)] = line;
  const TimingLogLines log = read_timing_log(logs / "timing");
  EXPECT_EQ(log.retraces, golden);
  ASSERT_GE(log.presented.size(), 100U);
  for (std::size_t i = 0; i < log.presented.size(); ++i) {
    EXPECT_TRUE(golden.contains(log.presented[i])) << log.presented[i];
    if (i > 0) {
      EXPECT_GT(log.presented[i], log.presented[i - 1]);
    }
  }
  EXPECT_EQ(log.presented.back(), log.retraces.rbegin()->first) << "the fade's last step is shown, not left out";
  // The fade's hold needs no bytes, yet it is on the screen: shown as it comes.
  const auto held = std::count_if(log.presented.begin(), log.presented.end(),
                                  [](std::uint64_t n) {
                                    const auto number = static_cast<std::int64_t>(n);
                                    return number >= kHoldFirst && number <= kHoldLast;
                                  });
  EXPECT_GE(held, (kHoldLast - kHoldFirst + 1) / 2);
}

TEST(TerminalPlayer, QAndEscEndItWithZeroCtrlCAndEveryTerminatingSignalWith128PlusTheSignal) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  struct Case {
    std::string key;  // or none, and then the signal is sent
    int signal;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {"q", 0, 0},          {"\x1b", 0, 0},         {"\x03", 0, 130},        {"", SIGTERM, 143},
      {"", SIGHUP, 129},    {"", SIGINT, 130},      {"", SIGQUIT, 131},      {"", SIGPIPE, 141},
      {"", SIGUSR1, 138},   {"", SIGALRM, 142},     {"", SIGXCPU, 152},      {"", SIGRTMIN, 128 + SIGRTMIN},
  };
  for (const Case& c : cases) {
    const std::string what = c.key.empty() ? "signal " + std::to_string(c.signal) : "key " + std::to_string(c.key[0]);
    for (const std::string loop : {"", " --loop"}) {
      const TmuxPane pane(80, 24, play_command("--terminal=symbols" + loop), kSampleDir);
      std::this_thread::sleep_for(700ms);
      if (c.key.empty()) {
        kill(pane.command_pid(), c.signal);
      } else {
        pane.send_keys(c.key);
      }
      // A whole run takes six seconds.
      EXPECT_EQ(pane.exit_code(2s), c.exit_code) << what << loop << " " << pane.error_output();
      EXPECT_EQ(pane.mode_after(), pane.mode_before()) << what << loop;
      EXPECT_EQ(pane.capture(true).find("\x1b[38;2"), std::string::npos) << what << loop;
      if (!c.key.empty() || c.signal == SIGTERM) continue;  // the loop once is enough for the rest
      break;
    }
  }
}

TEST(TerminalPlayer, PlayWithNoDisplaySaysSoInOneLineAndPlaysInTheTerminal) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  const TmuxPane pane(80, 24, play_command(""), kSampleDir);
  std::this_thread::sleep_for(1200ms);
  EXPECT_GT(brightest_cell(pane.capture(true)).brightness, 0);
  pane.send_keys("q");
  EXPECT_EQ(pane.exit_code(3s), 0);
  EXPECT_EQ(pane.error_output(),
            "relief-tool: no display found: playing in the terminal (--terminal=MODE chooses how it draws)\n");
  EXPECT_EQ(pane.mode_after(), pane.mode_before());
}

TEST(TerminalPlayer, ABadTerminalIsSaidWithExitOneAndTheTerminalAsItWas) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  struct Case {
    int columns;
    int rows;
    std::string command;
    std::string message;
  };
  const std::vector<Case> cases = {
      {80, 24, "TERM=dumb " + play_command("--terminal"), "cannot place or colour its cells"},
      {20, 5, play_command("--terminal=symbols"), "the terminal is 20 x 5 cells; the intro needs at least 40 x 12"},
      {80, 24, "bash -o pipefail -c " + quoted(play_command("--terminal=symbols") + " | true"),
       "standard output is not a terminal"},
      {80, 24, play_command("--terminal") + " > /dev/null", "standard output is not a terminal"},
      {80, 24, play_command("--terminal=sixels") + " >&-", "standard output is not a terminal"},
  };
  for (const Case& test_case : cases) {
    const TmuxPane pane(test_case.columns, test_case.rows, test_case.command, kSampleDir);
    EXPECT_EQ(pane.exit_code(10s), 1) << test_case.command;
    EXPECT_NE(pane.error_output().find(test_case.message), std::string::npos) << pane.error_output();
    EXPECT_EQ(pane.mode_after(), pane.mode_before()) << test_case.command;
  }
}

TEST(TerminalPlayer, InTmuxAnOuterTerminalsProtocolIsNotSentAndAForcedOneFallsBackToSymbolsWithALine) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  struct Case {
    std::string command;
    std::string note;  // empty: none
  };
  const std::vector<Case> cases = {
      // What Debian's ssh carries in from a Mac, and a kitty's TERM kept by the user.
      {"LC_TERMINAL=iTerm2 " + play_command("--terminal"), ""},
      {"TERM=xterm-kitty KONSOLE_VERSION=220401 " + play_command("--terminal"), ""},
      {play_command("--terminal=kitty"),
       "relief-tool: the terminal does not confirm kitty's graphics (tmux and screen do not pass it on): playing in "
       "symbols\n"},
      {play_command("--terminal=iterm"),
       "relief-tool: the terminal does not confirm iTerm's images (tmux and screen do not pass it on): playing in "
       "symbols\n"},
      // tmux answers the device attributes itself, without sixels.
      {play_command("--terminal=sixels"),
       "relief-tool: the terminal does not confirm sixels (its device attributes do not list them): playing in "
       "symbols\n"},
  };
  for (const Case& test_case : cases) {
    const TmuxPane pane(80, 24, test_case.command, kSampleDir);
    const std::string title = pane.title();
    // The picture in coloured cells, not a blank pane, at some moment of the run: by the fade's hold at
    // the latest, however slowly the intro runs here (under the sanitizers it keeps no pace).
    int brightest = 0;
    const auto until = std::chrono::steady_clock::now() + 15s;
    while (brightest <= kDarkBrightness && std::chrono::steady_clock::now() < until) {
      brightest = std::max(brightest, brightest_cell(pane.capture(true)).brightness);
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_GT(brightest, kDarkBrightness) << test_case.command;
    pane.send_keys("q");
    EXPECT_EQ(pane.exit_code(3s), 0) << test_case.command;
    EXPECT_EQ(pane.error_output(), test_case.note);
    EXPECT_EQ(pane.title(), title) << "no sequence taken as the pane's title";
    EXPECT_EQ(pane.mode_after(), pane.mode_before());
  }
}

TEST(TerminalPlayer, TheErrorReportIsDrawnWaitsForAKeyFromTheTerminalAndIsOnTheScreenAfter) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  test::TempDir folder;
  fs::copy_file(kSampleDir / "logo.pal", folder / "logo.pal");
  std::ofstream(folder / "logo.bin") << "not a memory image";
  const TmuxPane pane(80, 24, play_command("--terminal=symbols"), folder.path());
  // The report waits: no exit until a key comes, which q is too.
  EXPECT_EQ(pane.exit_code(1500ms), std::nullopt);
  EXPECT_GT(brightest_cell(pane.capture(true)).brightness, 0) << "the teletype's text on the screen";
  // Under the picture, in the terminal's own colours: what it means, and what to do.
  const std::string waiting = pane.capture(false);
  const std::size_t explained = waiting.find("logo.bin is not a memory image: convert a picture with");
  ASSERT_NE(explained, std::string::npos) << waiting;
  const std::string line = waiting.substr(explained, waiting.find('\n', explained) - explained);
  EXPECT_TRUE(line.ends_with(" Press a key.")) << line;
  pane.send_keys("q");
  EXPECT_EQ(pane.exit_code(3s), 255);
  EXPECT_EQ(pane.mode_after(), pane.mode_before());
  const std::string screen = pane.capture(false);
  EXPECT_NE(screen.find("Bad file mode in module KARVEN"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Hit any key to return to system"), std::string::npos) << screen;
}

// A pseudo-terminal whose reader (the test) can stop reading, as a stalled
// link or a terminal that sent XOFF stops taking output.
class StallablePty {
 public:
  StallablePty() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    EXPECT_TRUE(master_.is_open());
    EXPECT_EQ(grantpt(master_.get()), 0);
    EXPECT_EQ(unlockpt(master_.get()), 0);
    terminal_ = FileDescriptor(open(ptsname(master_.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    EXPECT_TRUE(terminal_.is_open());
    const winsize size{50, 160, 1600, 1000};
    ioctl(terminal_.get(), TIOCSWINSZ, &size);
  }
  int terminal() const { return terminal_.get(); }
  // relief-tool's play on this terminal (no display, a truecolour xterm), not
  // for longer than the run's six seconds and some.
  test::ChildSetup player_setup() const {
    test::ChildSetup setup;
    setup.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    setup.set_env = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
    setup.stdin_fd = terminal();
    setup.stdout_fd = terminal();
    setup.deadline = 15s;
    return setup;
  }
  std::string mode() const {
    termios now{};
    tcgetattr(terminal_.get(), &now);
    return std::string(reinterpret_cast<const char*>(&now), sizeof now);
  }
  void resize(winsize size) const { ioctl(terminal_.get(), TIOCSWINSZ, &size); }
  void type(const std::string& keys) const {
    EXPECT_EQ(write(master_.get(), keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Reads what the terminal shows for `how_long`, or until nothing more comes
  // for a moment once `until_quiet`.
  std::string read_for(std::chrono::milliseconds how_long, bool until_quiet = false) const {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < until) {
      pollfd source{master_.get(), POLLIN, 0};
      if (poll(&source, 1, 50) != 1) {
        if (until_quiet) break;
        continue;
      }
      std::array<char, 65536> buffer{};
      const ssize_t n = read(master_.get(), buffer.data(), buffer.size());
      if (n <= 0) break;
      got.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  FileDescriptor master_;
  FileDescriptor terminal_;
};

TEST(TerminalPlayer, ATerminalThatStopsTakingOutputEndsThePlayerAndStillGetsTheWayBackOnceItReadsAgain) {
  constexpr std::string_view kLeave = "\x1b[?1049l";
  struct Case {
    std::string what;
    bool xoff;        // the terminal sends XOFF (Ctrl-S), and XON after the end
    std::string key;  // typed once stalled
    int signal;       // or sent once stalled
    int exit_code;
  };
  const std::vector<Case> cases = {
      {"stalled to the end", false, "", 0, 0},  {"stalled, then q", false, "q", 0, 0},
      {"stalled, then SIGTERM", false, "", SIGTERM, 143}, {"XOFF, then q", true, "q", 0, 0},
      {"XOFF, then SIGTERM", true, "", SIGTERM, 143},  {"XOFF to the end", true, "", 0, 0},
  };
  for (const Case& c : cases) {
    const StallablePty pty;
    const std::string before = pty.mode();
    // A player that waits for the terminal for ever meets the deadline.
    test::ChildSetup setup = pty.player_setup();
    setup.while_running = [&](pid_t pid) {
      EXPECT_NE(pty.read_for(800ms), "");
      if (c.xoff) pty.type("\x13");
      pty.read_for(300ms);  // what was on its way; then nothing more is read
      std::this_thread::sleep_for(300ms);
      if (!c.key.empty()) pty.type(c.key);
      if (c.signal != 0) kill(pid, c.signal);
    };
    const test::ChildResult result = test::run_tool({"play", "--terminal=symbols"}, kSampleDir, setup);
    EXPECT_FALSE(result.timed_out) << c.what;
    EXPECT_EQ(result.exit_code, c.exit_code) << c.what << ": " << result.err;
    EXPECT_EQ(pty.mode(), before) << c.what;
    if (c.xoff) pty.type("\x11");
    const std::string after = pty.read_for(5s, true);
    EXPECT_NE(after.find(kLeave), std::string::npos) << c.what << ": the way back was dropped";
  }
}

TEST(TerminalPlayer, AnySizeATerminalSaysPlaysAndAProtocolItDoesNotConfirmFallsBackWithALine) {
  struct Case {
    winsize size;
    std::string mode;
    std::string note;  // empty: none
  };
  const std::vector<Case> cases = {
      // Fewer pixels than rows: a cell of no pixels.
      {{1000, 80, 800, 500}, "symbols", ""},
      {{1000, 80, 800, 500}, "iterm", ""},
      {{65535, 65535, 65535, 65535}, "symbols", ""},
      {{12, 40, 65535, 65535}, "iterm", ""},
      // This terminal answers no query: kitty's graphics and sixels are not confirmed.
      {{50, 160, 1600, 1000}, "kitty",
       "relief-tool: the terminal does not confirm kitty's graphics (it did not answer their query): playing in "
       "symbols\n"},
      {{50, 160, 1600, 1000}, "sixels",
       "relief-tool: the terminal does not confirm sixels (it did not tell its device attributes): playing in "
       "symbols\n"},
  };
  for (const Case& c : cases) {
    const std::string what = c.mode + " at " + std::to_string(c.size.ws_col) + " x " + std::to_string(c.size.ws_row);
    const StallablePty pty;
    pty.resize(c.size);
    const std::string before = pty.mode();
    std::string shown;
    test::ChildSetup setup;
    setup.set_env = {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}};
    setup.unset_env = {"DISPLAY", "WAYLAND_DISPLAY", "TMUX", "LC_TERMINAL"};
    setup.stdin_fd = pty.terminal();
    setup.stdout_fd = pty.terminal();
    setup.while_running = [&](pid_t) {
      shown = pty.read_for(1500ms);
      pty.type("q");
      shown += pty.read_for(2s, true);
    };
    const test::ChildResult result = test::run_tool({"play", "--terminal=" + c.mode}, kSampleDir, setup);
    EXPECT_EQ(result.exit_code, 0) << what << ": " << result.err;
    EXPECT_EQ(result.err, c.note) << what;
    EXPECT_EQ(pty.mode(), before) << what;
    // Drawn, in the protocol asked for or in symbols.
    const bool symbols = c.mode == "symbols" || !c.note.empty();
    EXPECT_NE(shown.find(symbols ? "\x1b[38;2;" : "\x1b]1337;File="), std::string::npos) << what;
    if (symbols) {
      EXPECT_EQ(shown.find("\x1b_Ga="), std::string::npos) << what << ": no image sent";
      EXPECT_EQ(shown.find("\x1bP"), std::string::npos) << what;
    }
  }
}

TEST(TerminalPlayer, AFaultGivesTheTerminalBackBeforeItStrikes) {
  for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    const StallablePty pty;
    const std::string before = pty.mode();
    test::ChildSetup setup = pty.player_setup();
    setup.set_env.emplace_back("ASAN_OPTIONS", "handle_abort=0:disable_coredump=1");
    std::string shown;
    setup.while_running = [&](pid_t pid) {
      pty.read_for(600ms);
      kill(pid, fault);
      shown = pty.read_for(2s, true);
    };
    const test::ChildResult result = test::run_tool({"play", "--terminal=symbols"}, kSampleDir, setup);
    EXPECT_FALSE(result.timed_out) << fault;
    EXPECT_NE(result.exit_code, 0) << fault;
    EXPECT_NE(shown.find("\x1b[?1049l"), std::string::npos) << fault;
    EXPECT_EQ(pty.mode(), before) << fault;
  }
}

// The process's state letter in /proc: 'T' while stopped.
char process_state(pid_t pid) {
  const std::string stat = file_text("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t end = stat.rfind(')');
  return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

bool becomes_state(pid_t pid, char state) {
  for (int i = 0; i < 500; ++i) {
    if (process_state(pid) == state) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST(TerminalPlayer, ASuspensionGivesTheTerminalBackAndTheContinuationTakesItOverAgain) {
  for (const bool by_key : {false, true}) {
    const StallablePty pty;
    const std::string before = pty.mode();
    test::ChildSetup setup = pty.player_setup();
    std::string given_back;
    std::string taken_again;
    std::string mode_while_stopped;
    std::string mode_again;
    setup.while_running = [&](pid_t pid) {
      pty.read_for(600ms);
      if (by_key) {
        pty.type("\x1a");  // Ctrl-Z, a byte in raw mode
      } else {
        kill(pid, SIGTSTP);
      }
      EXPECT_TRUE(becomes_state(pid, 'T'));
      given_back = pty.read_for(300ms);
      mode_while_stopped = pty.mode();
      kill(pid, SIGCONT);
      taken_again = pty.read_for(500ms);
      mode_again = pty.mode();
      pty.type("q");
    };
    const test::ChildResult result = test::run_tool({"play", "--terminal=symbols"}, kSampleDir, setup);
    const std::string how = by_key ? "Ctrl-Z" : "SIGTSTP";
    EXPECT_FALSE(result.timed_out) << how;
    EXPECT_EQ(result.exit_code, 0) << how << ": " << result.err;
    EXPECT_NE(given_back.find("\x1b[?1049l"), std::string::npos) << how;
    EXPECT_EQ(mode_while_stopped, before) << how;
    EXPECT_NE(taken_again.find("\x1b[?1049h"), std::string::npos) << how;
    EXPECT_NE(taken_again.find("\x1b[38;2"), std::string::npos) << how << ": the picture drawn again";
    EXPECT_NE(mode_again, before) << how << ": raw again, so that q stops it";
    EXPECT_EQ(pty.mode(), before) << how;
  }
}

TEST(TerminalPlayer, CtrlZDoesNothingWhereSuspensionIsIgnored) {
  const StallablePty pty;
  test::ChildSetup setup = pty.player_setup();
  char state = '?';
  setup.while_running = [&](pid_t pid) {
    pty.read_for(600ms);
    pty.type("\x1a");
    pty.read_for(300ms);
    state = process_state(pid);
    pty.type("q");
  };
  // A shell without job control ignores SIGTSTP for what it starts.
  const test::ChildResult result = test::run_child(
      {"/bin/sh", "-c", "trap '' TSTP; exec \"$0\" play --terminal=symbols", RELIEF_TOOL_PATH}, kSampleDir, setup);
  EXPECT_NE(state, 'T');
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

TEST(TerminalPlayer, LoopsUntilAStopKeyAndADisplayThatCannotBeOpenedIsNoDisplay) {
  if (!have_tmux()) GTEST_SKIP() << "no tmux";
  test::TempDir logs;
  // Under the sanitizers: what SDL leaves when the display it is given cannot be opened.
  const std::string leaks = "LSAN_OPTIONS=print_suppressions=0:suppressions=" + std::string(RELIEF_SOURCE_DIR) +
                            "/tests/support/sdl_display_leaks.supp";
  const std::string command = "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER COLORTERM=truecolor DISPLAY=:4242 " +
                              quoted(leaks) + " " + quoted(RELIEF_TOOL_PATH) +
                              " play --loop --timing-log " + quoted((logs / "timing").string());
  const TmuxPane pane(80, 24, command, kSampleDir);
  // One run takes six seconds; the loop plays on.
  EXPECT_EQ(pane.exit_code(7500ms), std::nullopt);
  EXPECT_GT(brightest_cell(pane.capture(true)).brightness, 0);
  pane.send_keys("q");
  ASSERT_EQ(pane.exit_code(3s), 0) << pane.error_output();
  EXPECT_EQ(pane.error_output(),
            "relief-tool: cannot open display ':4242': playing in the terminal (--terminal=MODE chooses how it draws)\n");
  EXPECT_EQ(pane.mode_after(), pane.mode_before());
  const std::string log = file_text(logs / "timing");
  EXPECT_EQ(log.rfind("start ", 0), 0u);
  EXPECT_NE(log.find("\nstart "), std::string::npos) << "a second run";
}

TEST(TerminalPlayer, TheWindowsOptionsAndAnUnknownModeAreUsageErrors) {
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"play", "--terminal", "--fullscreen"},
           {"play", "--terminal=sixels", "--scale", "2"},
           {"play", "--terminal=ascii"},
       }) {
    const test::ChildResult result = test::run_tool(arguments, kSampleDir);
    EXPECT_EQ(result.exit_code, 2) << arguments.back();
    EXPECT_NE(result.err.find("see relief-tool play --help"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
}  // namespace relief
