// Completion hints in validators' names.
#include "tools/cli/completion_hints.h"

#include <sstream>

namespace relief::tool {

namespace {

// Hides completion hints inside validators' names and reads them back. hint writes one of these
// prefixes and then the items, each followed by a space; completion_hint walks an option's
// validators until a name starts with a prefix, and words_of splits the remainder. Both directions
// share these constants, so a prefix can change in one place, but an item must hold no whitespace
// or it comes back as two.
constexpr const char* kWords = "complete words:";
constexpr const char* kFiles = "complete files:";
constexpr const char* kFolders = "complete folders:";

CLI::Validator hint(const std::string& kind, const std::vector<std::string>& items) {
  std::string name = kind;
  for (const std::string& item : items) name += item + " ";
  // CLI11 takes an empty returned string as success, so a hint never rejects a value.
  return CLI::Validator([](std::string&) { return std::string(); }, "", name);
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

CLI::Validator completes_words(const std::vector<std::string>& words) { return hint(kWords, words); }
CLI::Validator completes_files(const std::vector<std::string>& extensions) { return hint(kFiles, extensions); }
CLI::Validator completes_folders() { return hint(kFolders, {}); }

std::optional<CompletionHint> completion_hint(CLI::Option& option) {
  const std::pair<const char*, CompletionHint::Kind> kinds[] = {{kWords, CompletionHint::Kind::Words},
                                                                {kFiles, CompletionHint::Kind::Files},
                                                                {kFolders, CompletionHint::Kind::Folders}};
  // The loop has no bound of its own: get_validator throws past the last validator, and that ends
  // the search.
  for (int i = 0;; ++i) {
    const CLI::Validator* validator = nullptr;
    try {
      validator = option.get_validator(i);
    } catch (const CLI::OptionNotFound&) {
      return std::nullopt;
    }
    const std::string& name = validator->get_name();
    for (const auto& [prefix, kind] : kinds) {
      if (name.starts_with(prefix)) return CompletionHint{kind, words_of(name.substr(std::string(prefix).size()))};
    }
  }
}

}  // namespace relief::tool
