// The play loop of the window host: one run after another in one window,
// until the program ends (or fails, or the window is closed, or a stop signal
// comes, or, without `options.loop`, after the first).
#pragma once

#include "platform/hosts/realtime/host_signals.h"
#include "platform/hosts/window/sdl_video.h"
#include "platform/hosts/window/window_host.h"

namespace relief {

// Returns the last run's exit code (128 + N after a stop by signal N or
// Ctrl-C's 130). Throws WindowError.
int play_in_window(const PcProgram& program, const PcConfig& config, const WindowOptions& options,
                   const SdlVideo& video, HostSignals& signals);

}  // namespace relief
