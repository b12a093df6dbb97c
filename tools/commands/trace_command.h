// relief-tool trace: a CRC per retrace of the headless intro.
#pragma once

#include <CLI/CLI.hpp>

namespace relief::tool {

void add_trace_command(CLI::App& app, int& exit_code);

}  // namespace relief::tool
