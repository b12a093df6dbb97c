// A moment of the run as --at, --from and --to give it: a retrace number, or
// seconds from the start of the first retrace.
#pragma once

#include <cstdint>
#include <string>

namespace relief::tool {

// "200" is retrace 200 (the first is 1); "1.5s" is the retrace on screen 1.5
// seconds after the first began (retrace 106). Throws ToolError saying what
// it takes.
std::uint64_t retrace_at(const std::string& text);

// The seconds from the start of retrace 1 to the start of retrace `retrace`.
double seconds_at(std::uint64_t retrace);

}  // namespace relief::tool
