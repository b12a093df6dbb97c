// Loads the window module beside relief-tool (in the build folder) or where
// it is installed, and runs a program in its window.
#pragma once

#include "platform/hosts/window/window_host.h"

namespace relief::tool {

// run_in_window through the module; throws ToolError when it cannot be loaded.
int run_in_window_module(const PcProgram& program, const PcConfig& config, const WindowOptions& options);

}  // namespace relief::tool
