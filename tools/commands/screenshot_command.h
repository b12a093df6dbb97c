// relief-tool screenshot: the frame of one retrace as a PNG.
#pragma once

#include <CLI/CLI.hpp>

namespace relief::tool {

void add_screenshot_command(CLI::App& app);

}  // namespace relief::tool
