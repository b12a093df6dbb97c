// relief-tool play: the intro in a window, with the options a player expects.
#pragma once

#include <CLI/CLI.hpp>

namespace relief::tool {

void add_play_command(CLI::App& app, int& exit_code);

}  // namespace relief::tool
