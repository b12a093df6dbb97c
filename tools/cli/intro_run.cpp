// The options of an intro run and the PC made from them.
#include "tools/cli/intro_run.h"

#include "tools/base/tool_errors.h"
#include "tools/cli/command_line.h"
#include "tools/cli/machine_option.h"
#include "tools/logo/logo_files.h"

namespace relief::tool {

void add_directory_option(CLI::App& command, IntroRun& run) {
  command.add_option("--dir", run.directory, "Folder holding logo.pal and logo.bin")
      ->type_name("DIR")
      ->capture_default_str();
}

void add_run_options(CLI::App& command, IntroRun& run, bool with_machine) {
  add_directory_option(command, run);
  if (!with_machine) return;
  add_machine_option(command, run.machine);
  add_rating_option(command, run.rating);
}

IntroPc::IntroPc(const IntroRun& run) : directory_(open_logo_directory(run.directory)) {
  config_.directory_fd = directory_.get();
  config_.costs = machine_option_costs(run.machine);
}

}  // namespace relief::tool
