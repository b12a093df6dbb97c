// relief-tool trace [--dir DIR] [--rating N] [--machine MODEL]: runs the intro headless in
// virtual time and prints "<n> <screen crc> <dac crc>" at every retrace start.
#include "tools/commands/trace_command.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "intro/phases.h"
#include "platform/hosts/headless_host.h"
#include "platform/posix/terminal_console.h"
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
