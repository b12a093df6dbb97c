// Folders made for an output, and removed again when it is not written.
#pragma once

#include <filesystem>
#include <vector>

namespace relief::tool {

// The folders an output needs that are missing, made as mkdir -p makes them
// (from the outermost in) and removed again, innermost first, unless kept.
// One that another writer makes meanwhile is theirs. Throws ToolError.
class MadeFolders {
 public:
  explicit MadeFolders(const std::filesystem::path& folder);
  ~MadeFolders();
  MadeFolders(const MadeFolders&) = delete;
  MadeFolders& operator=(const MadeFolders&) = delete;

  // The output is in place: its folders stay.
  void keep() { made_.clear(); }

 private:
  std::vector<std::filesystem::path> made_;
};

}  // namespace relief::tool
