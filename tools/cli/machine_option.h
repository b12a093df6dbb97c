// The --machine option of the commands that run the intro.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace relief::tool {

// Adds "--machine MODEL" to a command; an unknown or empty model is a usage error.
void add_machine_option(CLI::App& command, std::string& machine);

}  // namespace relief::tool
