// relief-tool play [--dir DIR] [--machine MODEL] [--rating N] [--fullscreen]
// [--scale N] [--integer-scale] [--no-aspect] [--loop] [--timing-log FILE]
// [--terminal[=auto|kitty|sixels|iterm|symbols]]: the intro in a window, or in
// the terminal, paced by the real clock.
#include "tools/commands/play_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "intro/phases.h"
#include "platform/hosts/terminal/terminal_host.h"
#include "platform/hosts/window/window_host.h"
#include "tools/base/tool_errors.h"
#include "tools/cli/command_line.h"
#include "tools/cli/intro_run.h"
#include "tools/cli/overwrite_option.h"
#include "tools/cli/reports.h"
#include "tools/output/atomic_file.h"
#include "tools/play/report_explanation.h"
#include "tools/play/timing_log.h"
#include "tools/play/window_loader.h"

namespace relief::tool {

namespace {

// Where there is no display, the tool can still make the intro into a file.
constexpr const char* kNoDisplayAdvice = "use 'relief-tool record'";

struct PlayOptions {
  IntroRun run;
  bool fullscreen = false;
  int scale = 0;
  bool integer_scale = false;
  bool no_aspect = false;
  bool loop = false;
  std::string timing_log;
  Overwrite overwrite = Overwrite::Refuse;
  // Set when the intro plays in the terminal; "" is "auto".
  std::optional<std::string> terminal;
  Reports reports;
};

TerminalProtocol protocol_named(const std::string& name) {
  for (const TerminalProtocol protocol : {TerminalProtocol::Kitty, TerminalProtocol::Sixels, TerminalProtocol::Iterm,
                                          TerminalProtocol::Symbols}) {
    if (protocol_name(protocol) == name) return protocol;
  }
  return TerminalProtocol::Auto;
}

bool environment_has(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// A terminal that can draw on standard output.
bool terminal_can_play() {
  const char* term = std::getenv("TERM");
  return isatty(STDOUT_FILENO) == 1 && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// No display named to open a window on (nor a video driver chosen), and a
// terminal that can draw: there the intro plays in the terminal at once.
bool plays_in_terminal_by_default() {
  if (environment_has("DISPLAY") || environment_has("WAYLAND_DISPLAY") || environment_has("SDL_VIDEODRIVER")) {
    return false;
  }
  return terminal_can_play();
}

// The one line that says why the intro plays in the terminal.
void say_playing_in_terminal(const Reports& reports, const std::string& why) {
  reports.say("relief-tool: " + why + ": playing in the terminal (--terminal=MODE chooses how it draws)");
}

int play_in_terminal(const PcProgram& program, const PcConfig& config, const TerminalOptions& options) {
  try {
    return run_in_terminal(program, config, options);
  } catch (const TerminalError& error) {
    throw ToolError(error.what());
  }
}

void write_timing_log(AtomicFile& file, const TimingLog& log) {
  const std::string text = log.text();
  file.write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  file.commit();
}

// Without a picture the intro would only show its "File not found" report, after
// creating an empty "logo.pal": refused before anything is made.
void require_logo_picture(const FileDescriptor& directory, const std::string& path) {
  struct stat status {};
  if (fstatat(directory.get(), "logo.bin", &status, 0) == 0 || errno != ENOENT) return;
  throw ToolError("no \"logo.bin\" in '" + path +
                  "': nothing to play (relief-tool convert makes one from a picture); nothing was created");
}

int run_play(const PlayOptions& options) {
  const bool window_options = options.fullscreen || options.scale != 0 || options.integer_scale || options.no_aspect;
  if (options.terminal && window_options) {
    throw UsageError("--fullscreen, --scale, --integer-scale and --no-aspect are the window's, not --terminal's");
  }
  IntroSetup setup(options.run);
  require_logo_picture(setup.directory(), options.run.directory);
  // Made before the run, so that a log that cannot be written is said at once.
  std::optional<AtomicFile> log_file;
  if (!options.timing_log.empty()) log_file.emplace(options.timing_log, options.overwrite);
  // The intro with options: it creates a missing "logo.pal" as the intro does.
  setup.create_missing_files();
  const IntroOptions intro_options = options.run.intro_options();
  TimingLog log;
  WindowOptions window;
  window.shape = {.four_by_three = !options.no_aspect, .integer_scale = options.integer_scale};
  window.fullscreen = options.fullscreen;
  window.scale = options.scale;
  window.loop = options.loop;
  window.stop_keys = true;
  window.interruptible = true;
  window.observer = options.timing_log.empty() ? nullptr : &log;
  // A run without a display ends in the report too, and the window's hint has said why.
  bool hinted = false;
  window.tell_user = [&hinted](const std::string& text) {
    std::fprintf(stderr, "relief-tool: %s\n", text.c_str());
    hinted = true;
  };
  window.no_display_advice = kNoDisplayAdvice;
  // The report explained before its key wait is not explained again after it.
  window.explain_report = [&hinted](std::string_view report) {
    hinted = true;
    return "relief-tool: " + explain_intro_report(report);
  };
  const PcProgram intro = [&intro_options](RunTimeServices& run_time, PortIo& ports) {
    runIntro(run_time, ports, intro_options);
  };
  const TerminalOptions terminal{
      .protocol = protocol_named(options.terminal.value_or("auto")),
      .observer = window.observer,
      .loop = options.loop,
      .explain_report = [&hinted](std::string_view report) {
        hinted = true;
        return explain_intro_report(report);
      },
  };
  // A display that cannot be opened is no display either.
  if (terminal_can_play()) {
    window.play_without_display = [&](const std::string& why) {
      say_playing_in_terminal(options.reports, why);
      return play_in_terminal(intro, setup.config(), terminal);
    };
  }
  int exit_code = 0;
  if (options.terminal || plays_in_terminal_by_default()) {
    if (!options.terminal) say_playing_in_terminal(options.reports, "no display found");
    exit_code = play_in_terminal(intro, setup.config(), terminal);
  } else {
    try {
      exit_code = run_in_window_module(intro, setup.config(), window);
    } catch (const WindowError& error) {
      throw ToolError(error.what());
    }
  }
  if (log_file) {
    write_timing_log(*log_file, log);
    options.reports.wrote(options.timing_log, file_size_of(options.timing_log), "the timing of the run");
  }
  if (exit_code == kIntroReportExit && !hinted) advise_after_intro_report(options.run.directory);
  return exit_code;
}

}  // namespace

void add_play_command(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<PlayOptions>();
  CLI::App* play = app.add_subcommand(
      "play",
      "Play the intro in a window, paced like the original (Alt+Enter or F11: fullscreen; Esc, q, Ctrl-C or "
      "closing the window: stop)");
  add_run_options(*play, options->run, true);
  play->add_flag("--fullscreen", options->fullscreen, "Start fullscreen, at the desktop's size");
  play->add_option("--scale", options->scale,
                   "Open the window N times 320 x 240 (320 x 200 with --no-aspect), N from 1 to 16, at most as large "
                   "as the desktop")
      ->type_name("N")
      ->check(whole_number(1, 16));
  play->add_flag("--integer-scale", options->integer_scale,
                 "Draw the picture only at whole multiples of its size, black around it");
  play->add_flag("--no-aspect", options->no_aspect, "Square pixels (320 x 200) instead of the 4:3 monitor's shape");
  play->add_flag("--loop", options->loop,
                 "Play again and again until Esc, q or Ctrl-C is pressed (or the window is closed)");
  play->add_option("--timing-log", options->timing_log,
                   "Write when each retrace started and each picture was shown to FILE (for measuring)")
      ->type_name("FILE");
  add_force_option(*play, options->overwrite, "Replace the timing log if it exists");
  add_quiet_option(*play, options->reports);
  play->add_option("--terminal", options->terminal,
                   "Play in the terminal instead of a window (over ssh; the default where there is no display), "
                   "drawn with kitty's graphics, sixels, iTerm's images or Unicode blocks (symbols); "
                   "auto takes the best the terminal speaks (q, Esc or Ctrl-C: stop)")
      ->type_name("MODE")
      ->expected(0, 1)
      ->transform(one_of({"auto", "kitty", "sixels", "iterm", "symbols"}, {{"", "auto"}}));

  play->callback([options, &exit_code] { exit_code = run_play(*options); });
}

}  // namespace relief::tool
