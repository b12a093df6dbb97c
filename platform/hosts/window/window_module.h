// The window host as a module of its own, which relief-tool loads only when it
// plays: its other commands then start without SDL and the fifty libraries it
// brings. relief links the window host directly.
#pragma once

#include "platform/hosts/window/window_host.h"

namespace relief {

// The module's file name, and the name and type of its one entry: run_in_window.
inline constexpr const char* kWindowModuleFile = "relief-window.so";
inline constexpr const char* kWindowModuleEntry = "relief_run_in_window";
using WindowModuleEntry = int (*)(const PcProgram& program, const PcConfig& config, const WindowOptions& options);

}  // namespace relief
