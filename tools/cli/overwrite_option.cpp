// The --force option.
#include "tools/cli/overwrite_option.h"

namespace relief::tool {

// Stores Refuse at registration and Replace when --force is parsed, through a reference that must
// outlive parsing.
void add_force_option(CLI::App& command, Overwrite& overwrite, const std::string& help) {
  overwrite = Overwrite::Refuse;
  command.add_flag_callback(
      "--force", [&overwrite] { overwrite = Overwrite::Replace; }, help);
}

}  // namespace relief::tool
