// The terminal-only host: a program on an emulated PC whose adapter has no
// mode 13, paced to the steady clock, its console the terminal. What a run in
// a window falls back to where there is no display.
#pragma once

#include "platform/emulated_pc.h"
#include "platform/hosts/host.h"

namespace relief {

// Runs `program` to its end; returns its exit code.
int run_on_terminal_only(const PcProgram& program, PcConfig config);

}  // namespace relief
