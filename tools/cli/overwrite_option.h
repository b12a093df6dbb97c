// The one overwrite rule of every output: an existing file (or site folder)
// is refused, at once and again when the output is moved into place, unless
// --force says to replace it.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "tools/output/atomic_file.h"

namespace relief::tool {

// --force, described by `help`: sets `overwrite` to Replace; without it, Refuse.
void add_force_option(CLI::App& command, Overwrite& overwrite, const std::string& help);

}  // namespace relief::tool
