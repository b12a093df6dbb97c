// relief-tool trace [--dir DIR] [--rating N] [--machine MODEL]: runs the intro headless in
// virtual time and prints "<n> <screen crc> <dac crc>" at every retrace start.
#include "tools/commands/trace_command.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "intro/phases.h"
#include "platform/dos/console.h"
#include "platform/dos/terminal_console.h"
#include "platform/hosts/headless/headless_host.h"
#include "tools/base/tool_errors.h"
#include "tools/cli/command_line.h"
#include "tools/cli/intro_run.h"
#include "tools/cli/machine_option.h"

namespace relief::tool {

std::string trace_line(std::uint64_t retrace_number, const FrameCrcs& crcs) {
  char line[48];
  std::snprintf(line, sizeof line, "%" PRIu64 " %08" PRIx32 " %08" PRIx32, retrace_number, crcs.screen, crcs.dac);
  return line;
}

namespace {

class TracePrinter final : public FrameSink {
 public:
  void on_retrace_start(const FrameView& frame) override {
    std::printf("%s\n", trace_line(frame.retrace_number, crcs_.next(frame)).c_str());
  }

 private:
  FrameCrcSequence crcs_;
};

// The terminal's console, keeping the error of a report that could not be
// written: the key wait's terminal checks that follow would hide it.
class CheckedConsole final : public Console {
 public:
  void write_text(std::string_view text) override {
    terminal_.write_text(text);
    if (std::ferror(stdout) != 0 && write_error_ == 0) write_error_ = errno;
  }
  bool is_interactive() override { return terminal_.is_interactive(); }
  void wait_for_key() override { terminal_.wait_for_key(); }
  int write_error() const { return write_error_; }

 private:
  TerminalConsole terminal_;
  int write_error_ = 0;
};

int run_trace(const IntroRun& run) {
  const IntroSetup setup(run);
  CheckedConsole console;
  TracePrinter printer;
  const IntroOptions intro_options = run.intro_options();
  const int exit_code =
      run_headless([&](RunTimeServices& run_time, PortIo& ports) { runIntro(run_time, ports, intro_options); },
                   setup.config(), console, &printer);
  if (console.write_error() != 0) {
    throw ToolError(std::string("cannot write to standard output: ") + std::strerror(console.write_error()));
  }
  std::fflush(stdout);
  if (exit_code == kIntroReportExit) advise_after_intro_report(run.directory);
  return exit_code;
}

}  // namespace

void add_trace_command(CLI::App& app, int& exit_code) {
  auto run = std::make_shared<IntroRun>();
  CLI::App* trace = app.add_subcommand(
      "trace", "Run the intro headless in virtual time; print '<n> <screen crc> <dac crc>' per retrace start");
  add_directory_option(*trace, *run);
  add_rating_option(*trace, run->rating);
  add_machine_option(*trace, run->machine);
  trace->callback([run, &exit_code] { exit_code = run_trace(*run); });
}

}  // namespace relief::tool
