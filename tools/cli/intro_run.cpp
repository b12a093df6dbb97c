// The options of an intro run and the PC made from them.
#include "tools/cli/intro_run.h"

#include <cstdio>

#include "tools/base/tool_errors.h"
#include "tools/cli/command_line.h"
#include "tools/cli/completion_hints.h"
#include "tools/cli/machine_option.h"
#include "tools/logo/logo_files.h"
#include "tools/logo/logo_pair_check.h"

namespace relief::tool {

void add_directory_option(CLI::App& command, IntroRun& run) {
  command.add_option("--dir", run.directory, "Folder holding logo.pal and logo.bin")
      ->type_name("DIR")
      ->check(completes_folders())
      ->capture_default_str();
}

void add_run_options(CLI::App& command, IntroRun& run, bool with_machine) {
  add_directory_option(command, run);
  if (!with_machine) return;
  add_machine_option(command, run.machine);
  add_rating_option(command, run.rating);
}

IntroSetup::IntroSetup(const IntroRun& run) : directory_(open_logo_directory(run.directory)) {
  config_.directory_fd = directory_.get();
  config_.costs = machine_option_costs(run.machine);
  // Beside the run, which stays the intro's own: advice for a pair that is almost right.
  for (const std::string& advice : pair_advice(directory_)) std::fprintf(stderr, "relief-tool: %s\n", advice.c_str());
}

}  // namespace relief::tool
