// What a pair of logo files holds, and what the intro will make of it: the
// report behind `relief-tool info`.
#pragma once

#include <filesystem>
#include <string>

namespace relief::tool {

struct LogoInspection {
  std::string report;       // human-readable, one finding a line
  bool intro_plays = true;  // false when the intro would stop with a run-time error
};

// Reads "logo.bin" and "logo.pal" in `folder` (never writes). Throws ToolError
// when a file exists but cannot be read.
LogoInspection inspect_logo_files(const std::filesystem::path& folder);

}  // namespace relief::tool
