// Where a command's one output goes: a file, written all or nothing, or
// with "--out -" standard output (a GIF, a WebP or a picture for a pipe).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "tools/output/atomic_file.h"

namespace relief::tool {

// "-": standard output.
bool is_standard_output(std::string_view out);

// Refuses standard output when it is a terminal, which would show the bytes
// as garbage: said before anything runs. Throws UsageError.
void refuse_terminal_output();

// Writes `bytes` whole to `out` (a file through AtomicFile, or standard
// output), unless a stop signal has come first; throws ToolError, Interrupted.
void write_output(const std::filesystem::path& out, std::span<const std::uint8_t> bytes, Overwrite overwrite);

}  // namespace relief::tool
