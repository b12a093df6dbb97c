// The headless host: a program on an emulated PC in emulated time alone,
// nothing shown. Frames go to a sink, if any; nothing but waiting takes time
// unless the configuration charges accesses.
#pragma once

#include "platform/emulated_pc.h"
#include "platform/hosts/host.h"

namespace relief {

int run_headless(const PcProgram& program, const PcConfig& config, Console& console, FrameSink* sink = nullptr);

}  // namespace relief
