// Shell completion for relief-tool, made from its command line: every
// command, every option, and the values an option names (one_of's names,
// the hints of completion_hints.h) for bash, zsh and fish.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace relief::tool {

enum class Shell { Bash, Zsh, Fish };

// The script that `shell` loads to complete `app`'s commands and options.
std::string completion_script(CLI::App& app, Shell shell);

// relief-tool completion bash|zsh|fish: prints the script on standard output.
// Added last, so that the script covers every command.
void add_completion_command(CLI::App& app);

}  // namespace relief::tool
