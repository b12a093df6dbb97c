// What a pair of logo files holds, and what the intro will make of it: the
// report behind `relief-tool info`.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/vga/dac_colour.h"
#include "platform/vga/screen_format.h"

namespace relief::tool {

// The picture and the palette as the intro's loaders leave them.
struct LoadedLogo {
  std::array<std::uint8_t, kScreenBytes> pixels{};
  DacLevels levels{};
};

struct LogoInspection {
  std::string report;       // human-readable, one finding a line
  bool intro_plays = true;  // false when the intro would stop with a run-time error
  std::optional<LoadedLogo> loaded{};  // when it plays
};

// Reads "logo.bin" and "logo.pal" in `folder` (never writes). Throws ToolError
// when a file exists but cannot be read.
LogoInspection inspect_logo_files(const std::filesystem::path& folder);

}  // namespace relief::tool
