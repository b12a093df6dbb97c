// The null host: runs a program on an emulated PC in virtual time, showing
// nothing. Frames go to a sink, if any; nothing but waiting takes time unless
// the configuration charges accesses.
#pragma once

#include "platform/emulated_pc.h"

namespace relief {

int run_headless(const RunTime::Program& program, const PcConfig& config, Console& console,
                 FrameSink* sink = nullptr);

}  // namespace relief
