// relief-tool machines: one line a model, then the numeric form.
#include "tools/commands/machines_command.h"

#include <cstdio>
#include <string>

#include "platform/machine_models.h"

namespace relief::tool {

// Prints a table of the known machine models and, below it, the range of the numeric form, when
// the machines command is run. It takes no options and keeps no state.
void add_machines_command(CLI::App& app) {
  CLI::App* machines = app.add_subcommand("machines", "List the PCs that --machine can emulate");
  machines->callback([] {
    // The header's widths match the rows': 9 is the 6 digits of a store time plus " ns", and 12 is
    // the 9 digits of a port access plus " ns". Change them together.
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
