// Registering the shared options.
#include "tools/cli/command_options.h"

#include "tools/cli/command_line.h"
#include "tools/cli/machine_option.h"

namespace relief::tool {

// Binds the shared options to variables the caller owns: CLI11 keeps references and writes through
// them as it parses, so they must outlive the parse.
void add_run_options(CLI::App& command, IntroRun& run, bool with_machine) {
  command.add_option("--dir", run.directory, "Folder holding logo.pal and logo.bin")
      ->type_name("DIR")
      ->capture_default_str();
  if (!with_machine) return;
  add_machine_option(command, run.machine);
  add_rating_option(command, run.rating);
}

void add_force_option(CLI::App& command, bool& force) {
  command.add_flag("--force", force, "Replace the output if it exists (without, an existing output is refused)");
}

void add_picture_options(CLI::App& command, PictureOptions& picture) {
  // Stays empty when not given, so PictureOptions::layout can use the default scale its caller
  // passes, which the help text therefore does not name.
  command.add_option("--scale", picture.scale, "Whole-number scale, 1 to 8")
      ->type_name("N")
      ->check(whole_number(1, kLargestScale));
  command.add_flag("--no-aspect", picture.no_aspect,
                   "Square pixels (320 x 200 per scale step) instead of the screen's 4:3 shape");
}

}  // namespace relief::tool
