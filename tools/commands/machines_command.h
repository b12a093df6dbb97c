// relief-tool machines: the models that --machine emulates.
#pragma once

#include <CLI/CLI.hpp>

namespace relief::tool {

// relief-tool machines: the models, their costs, and the numeric form.
void add_machines_command(CLI::App& app);

}  // namespace relief::tool
