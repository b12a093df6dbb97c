// The --machine option.
#include "tools/machine_option.h"

#include "tools/machine_models.h"

namespace relief::tool {

// Binds the option to the caller's string, which has to stay alive until the command line has been
// parsed.
void add_machine_option(CLI::App& command, std::string& machine) {
  command.add_option("--machine", machine,
                     "Emulate a slower PC: " + machine_model_names() +
                         ", or video-memory stores per second (default: infinitely fast)");
}

}  // namespace relief::tool
