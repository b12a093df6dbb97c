// relief-tool: everything around the intro (trace, play, record, convert, preview).
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "tools/convert_command.h"
#include "tools/info_command.h"
#include "tools/play_command.h"
#include "tools/preview_command.h"
#include "tools/record_command.h"
#include "tools/screenshot_command.h"
#include "tools/storyboard_command.h"
#include "tools/tool_support.h"
#include "tools/trace_command.h"

int main(int argc, char** argv) {
  CLI::App app{"Relief: the bump-lit logo intro for VGA mode 13, and the tools around it"};
  int exit_code = 0;
  try {
    app.require_subcommand(1);
    relief::tool::add_trace_command(app, exit_code);
    relief::tool::add_play_command(app, exit_code);
    relief::tool::add_record_command(app);
    relief::tool::add_screenshot_command(app);
    relief::tool::add_storyboard_command(app);
    relief::tool::add_convert_command(app);
    relief::tool::add_preview_command(app);
    relief::tool::add_info_command(app, exit_code);
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error);
  } catch (const relief::tool::ToolError& error) {
    std::fprintf(stderr, "relief-tool: %s\n", error.what());
    return 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "relief-tool: %s\n", error.what());
    return 1;
  }
  // What a command printed counts only once it is out: a full disk or a
  // closed standard output is a failure, not a success.
  if (!relief::tool::standard_output_written()) {
    std::fprintf(stderr, "relief-tool: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return exit_code;
}
