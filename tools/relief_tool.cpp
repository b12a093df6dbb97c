// relief-tool: everything around the intro (trace, play, record, convert, preview, web).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

#include "tools/cli/command_line.h"
#include "tools/commands/convert_command.h"
#include "tools/commands/info_command.h"
#include "tools/commands/machines_command.h"
#include "tools/commands/play_command.h"
#include "tools/commands/preview_command.h"
#include "tools/commands/record_command.h"
#include "tools/commands/screenshot_command.h"
#include "tools/commands/storyboard_command.h"
#include "tools/commands/trace_command.h"
#include "tools/commands/web_command.h"

int main(int argc, char** argv) {
  CLI::App app{"Relief: the bump-lit logo intro for VGA mode 13, and the tools around it", "relief-tool"};
  int exit_code = 0;
  // Setting the commands up can fail too (out of memory): it is a failure with a message like any other.
  try {
    app.require_subcommand(1);
    app.set_version_flag("--version", "relief-tool " RELIEF_VERSION);
    relief::tool::add_trace_command(app, exit_code);
    relief::tool::add_play_command(app, exit_code);
    relief::tool::add_record_command(app);
    relief::tool::add_screenshot_command(app);
    relief::tool::add_storyboard_command(app);
    relief::tool::add_convert_command(app);
    relief::tool::add_preview_command(app);
    relief::tool::add_info_command(app, exit_code);
    relief::tool::add_web_command(app);
    relief::tool::add_machines_command(app);
    // After the commands, which would otherwise inherit it.
    app.footer(
        "Run 'relief-tool COMMAND --help' for a command's options.\n"
        "Exit codes: 0 success, 1 failure (with a message), 2 usage error, 255 the intro's own error report.");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "relief-tool: %s\n", error.what());
    return 1;
  }
  return relief::tool::run_command_line(app, argc, argv, exit_code);
}
