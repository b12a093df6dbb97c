// relief-tool record: the intro as a GIF, numbered PNG frames or a video.
#pragma once

#include <CLI/CLI.hpp>

namespace relief::tool {

void add_record_command(CLI::App& app);

}  // namespace relief::tool
