// relief-tool info: what a pair of logo files holds and what the intro makes of it.
#pragma once

#include <CLI/CLI.hpp>

namespace relief::tool {

void add_info_command(CLI::App& app, int& exit_code);

}  // namespace relief::tool
