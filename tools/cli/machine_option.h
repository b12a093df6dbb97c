// The --machine option of the commands that run the intro, and the command
// that lists the models.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace relief::tool {

// Adds "--machine MODEL" to a command; an unknown or empty model is a usage error.
void add_machine_option(CLI::App& command, std::string& machine);

// relief-tool machines: the models, their costs, and the numeric form.
void add_machines_command(CLI::App& app);

}  // namespace relief::tool
