// The --machine option of the commands that run the intro.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

#include "platform/machine_models.h"

namespace relief::tool {

// The costs of the machine `machine` names (see machine_costs); a name that
// names none is the user's mistake: throws ToolError saying what is known.
AccessCosts machine_option_costs(std::string_view machine);

// Adds "--machine MODEL" to a command; an unknown or empty model is a usage error.
void add_machine_option(CLI::App& command, std::string& machine);

}  // namespace relief::tool
