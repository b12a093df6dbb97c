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
#include "tools/cli/command_line.h"
#include "tools/machine_models.h"
#include "tools/cli/machine_option.h"
#include "tools/cli/tool_support.h"

namespace relief::tool {

namespace {

struct TraceOptions {
  std::string directory = ".";
  std::optional<std::int16_t> rating;
  std::string machine;
};

class TracePrinter final : public FrameSink {
 public:
  void on_retrace_start(const FrameView& frame) override { std::printf("%s\n", trace_line(frame).c_str()); }
};

int run_trace(const TraceOptions& options) {
  const FileDescriptor directory = open_logo_directory(options.directory);
  PcConfig config;
  config.directory_fd = directory.get();
  config.costs = machine_costs(options.machine);
  TerminalConsole console;
  TracePrinter printer;
  const IntroOptions intro_options{options.rating};
  const int exit_code = run_headless(
      [&](RunTimeServices& run_time, PortIo& ports) { runIntro(run_time, ports, intro_options); }, config, console,
      &printer);
  std::fflush(stdout);
  return exit_code;
}

}  // namespace

void add_trace_command(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<TraceOptions>();
  CLI::App* trace = app.add_subcommand(
      "trace", "Run the intro headless in virtual time; print '<n> <screen crc> <dac crc>' per retrace start");
  trace->add_option("--dir", options->directory, "Folder holding logo.pal and logo.bin")
      ->type_name("DIR")
      ->capture_default_str();
  add_rating_option(*trace, options->rating);
  add_machine_option(*trace, options->machine);
  trace->callback([options, &exit_code] { exit_code = run_trace(*options); });
}

}  // namespace relief::tool
