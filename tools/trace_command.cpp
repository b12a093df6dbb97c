// relief-tool trace [--dir DIR] [--rating N] [--machine MODEL]: runs the intro headless in
// virtual time and prints "<n> <screen crc> <dac crc>" at every retrace start.
#include "tools/trace_command.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "intro/phases.h"
#include "platform/dos/console.h"
#include "platform/hosts/headless_host.h"
#include "platform/posix/terminal_console.h"
#include "tools/command_line.h"
#include "tools/machine_option.h"
#include "tools/tool_support.h"

namespace relief::tool {

// Runs the intro without a window and prints one line of checksums for each retrace the host
// reports. add_trace_command registers the options and a callback; the callback calls run_trace,
// which hands the host a console and a TracePrinter. The printer formats its lines with
// trace_line, while the console remembers a failed write, which run_trace looks at once the intro
// has ended.
std::string trace_line(std::uint64_t retrace_number, const FrameCrcs& crcs) {
  // The longest line has 20 digits, two spaces and twice 8 hex digits: 38 characters and the
  // closing zero.
  char line[48];
  std::snprintf(line, sizeof line, "%" PRIu64 " %08" PRIx32 " %08" PRIx32, retrace_number, crcs.screen, crcs.dac);
  return line;
}

namespace {

struct TraceOptions {
  std::string directory = ".";
  std::optional<std::int16_t> rating;
  std::string machine;
};

class TracePrinter final : public FrameSink {
 public:
  void on_retrace_start(const FrameView& frame) override {
    // The sequence keeps state between frames, so call next exactly once for each retrace.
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
    // errno is read straight after the write, and only the first error is kept, since ferror stays
    // set for later calls.
    if (std::ferror(stdout) != 0 && write_error_ == 0) write_error_ = errno;
  }
  bool is_interactive() override { return terminal_.is_interactive(); }
  void wait_for_key() override { terminal_.wait_for_key(); }
  int write_error() const { return write_error_; }

 private:
  TerminalConsole terminal_;
  int write_error_ = 0;
};

int run_trace(const TraceOptions& options) {
  // config holds only the bare descriptor, so this owner must live until the run is over.
  const FileDescriptor directory = open_logo_directory(options.directory);
  PcConfig config;
  config.directory_fd = directory.get();
  config.costs = machine_option_costs(options.machine);
  CheckedConsole console;
  TracePrinter printer;
  const IntroOptions intro_options{options.rating};
  const int exit_code = run_headless(
      [&](RunTimeServices& run_time, PortIo& ports) { runIntro(run_time, ports, intro_options); }, config, console,
      &printer);
  if (console.write_error() != 0) {
    throw ToolError(std::string("cannot write to standard output: ") + std::strerror(console.write_error()));
  }
  // Sends out the buffered trace lines before any advice follows.
  std::fflush(stdout);
  if (exit_code == kIntroReportExit) advise_after_intro_report(options.directory);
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
  // The callback runs after this function has returned: the shared pointer keeps the options
  // alive, and exit_code must outlive the parse.
  trace->callback([options, &exit_code] { exit_code = run_trace(*options); });
}

}  // namespace relief::tool
