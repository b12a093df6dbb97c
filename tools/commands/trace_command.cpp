// relief-tool trace [--dir DIR] [--rating N] [--machine MODEL]: runs the intro headless in
// virtual time and prints "<n> <screen crc> <dac crc>" at every retrace start.
#include "tools/commands/trace_command.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "intro/phases.h"
#include "platform/hosts/frame_crc.h"
#include "platform/hosts/headless_host.h"
#include "platform/posix/terminal_console.h"
#include "tools/cli/command_line.h"
#include "tools/cli/intro_run.h"
#include "tools/cli/machine_option.h"

namespace relief::tool {

namespace {

class TracePrinter final : public FrameSink {
 public:
  void on_retrace_start(const FrameView& frame) override { std::printf("%s\n", trace_line(frame).c_str()); }
};

int run_trace(const IntroRun& run) {
  const IntroPc pc(run);
  TerminalConsole console;
  TracePrinter printer;
  const IntroOptions intro_options = run.intro_options();
  const int exit_code =
      run_headless([&](RunTimeServices& run_time, PortIo& ports) { runIntro(run_time, ports, intro_options); },
                   pc.config(), console, &printer);
  std::fflush(stdout);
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
