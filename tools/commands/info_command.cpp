// relief-tool info [--dir DIR]: prints the inspection of "logo.bin" and
// "logo.pal"; exits 1 when the intro would stop with a run-time error.
#include "tools/commands/info_command.h"

#include <cstdio>
#include <memory>
#include <string>

#include "tools/cli/completion_hints.h"
#include "tools/logo/logo_inspection.h"
#include "tools/record/relief_visibility.h"

namespace relief::tool {

void add_info_command(CLI::App& app, int& exit_code) {
  auto directory = std::make_shared<std::string>(".");
  CLI::App* info = app.add_subcommand(
      "info", "Describe logo.bin and logo.pal: header, length, palette levels, and what the intro will do with them");
  info->add_option("--dir", *directory, "Folder holding logo.pal and logo.bin")
      ->type_name("DIR")
      ->check(completes_folders())
      ->capture_default_str();
  info->callback([directory, &exit_code] {
    const LogoInspection inspection = inspect_logo_files(*directory);
    std::fputs(inspection.report.c_str(), stdout);
    if (inspection.loaded) {
      std::printf("%s.\n", relief_visibility_line(inspection.loaded->pixels, inspection.loaded->levels).c_str());
    }
    exit_code = inspection.intro_plays ? 0 : 1;
  });
}

}  // namespace relief::tool
