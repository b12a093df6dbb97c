// The --machine option.
#include "tools/cli/machine_option.h"

#include "tools/cli/tool_support.h"
#include "tools/machine_models.h"

namespace relief::tool {

void add_machine_option(CLI::App& command, std::string& machine) {
  const CLI::Validator known_machine(
      [](std::string& text) -> std::string {
        if (text.empty()) {
          return "must name a machine: one of " + machine_model_names() + ", or a number of stores per second";
        }
        try {
          machine_costs(text);
        } catch (const ToolError& error) {
          return error.what();
        }
        return "";
      },
      "");
  command
      .add_option("--machine", machine,
                  "Emulate a slower PC: " + machine_model_names() +
                      " (see 'relief-tool machines'), or N video-memory stores per second, 10000 to 1000000000 "
                      "(default: infinitely fast)")
      ->type_name("MODEL")
      ->check(known_machine);
}

}  // namespace relief::tool
