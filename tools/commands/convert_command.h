// relief-tool convert: a picture to "logo.bin" and "logo.pal".
#pragma once

#include <CLI/CLI.hpp>

namespace relief::tool {

void add_convert_command(CLI::App& app);

}  // namespace relief::tool
