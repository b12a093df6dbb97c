// What an option's value completes to in a shell, said where the option is
// defined: a validator that accepts anything and carries the hint in its
// name, so that the completion scripts are made from the one definition.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

namespace relief::tool {

// The value is one of `words` (one_of names its own).
CLI::Validator completes_words(const std::vector<std::string>& words);
// The value is a file whose name ends in one of `extensions` ("gif", "png"), or a folder on the way to one.
CLI::Validator completes_files(const std::vector<std::string>& extensions);
// The value is a folder.
CLI::Validator completes_folders();

struct CompletionHint {
  enum class Kind { Words, Files, Folders };
  Kind kind;
  std::vector<std::string> items;  // the words, or the extensions
};

// The hint `option` carries, if any; taken from the validators' names.
std::optional<CompletionHint> completion_hint(CLI::Option& option);

}  // namespace relief::tool
