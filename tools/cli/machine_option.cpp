// The --machine option and the machines command.
#include "tools/cli/machine_option.h"

#include <cstdio>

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

void add_machines_command(CLI::App& app) {
  CLI::App* machines = app.add_subcommand("machines", "List the PCs that --machine can emulate");
  machines->callback([] {
    std::printf("%-11s %-34s %9s %12s\n", "MODEL", "PC", "store", "port access");
    for (const MachineModel& model : machine_models()) {
      std::printf("%-11s %-34s %6lld ns %9lld ns\n", std::string(model.name).c_str(),
                  std::string(model.description).c_str(), static_cast<long long>(model.store_ns),
                  static_cast<long long>(model.port_access_ns));
    }
    std::printf("or a number N, %lld to %lld: N video-memory stores per second, each port access as long as a store\n",
                static_cast<long long>(kSlowestStoresPerSecond), static_cast<long long>(kFastestStoresPerSecond));
  });
}

}  // namespace relief::tool
