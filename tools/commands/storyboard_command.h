// relief-tool storyboard: a contact sheet of the intro's telling moments.
#pragma once

#include <CLI/CLI.hpp>

namespace relief::tool {

void add_storyboard_command(CLI::App& app);

}  // namespace relief::tool
