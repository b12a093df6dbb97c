// relief-tool preview: a logo as the fade's hold shows it.
#pragma once

#include <CLI/CLI.hpp>

namespace relief::tool {

void add_preview_command(CLI::App& app);

}  // namespace relief::tool
