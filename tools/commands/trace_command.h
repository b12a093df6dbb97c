// relief-tool trace: a CRC per retrace of the headless intro.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "platform/display/frame_crcs.h"

namespace relief::tool {

// Retrace start `retrace_number` as the trace prints it: "<n> <screen crc>
// <dac crc>", the CRC-32s as eight lower-case hex digits.
std::string trace_line(std::uint64_t retrace_number, const FrameCrcs& crcs);

void add_trace_command(CLI::App& app, int& exit_code);

}  // namespace relief::tool
