// Folders as mkdir -p makes them.
#include "tools/output/made_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tools/output/file_steps.h"

namespace relief::tool {

using namespace file_steps;

// Walks up from the wanted folder to the first path that exists, then makes the missing ones
// downwards, noting in made_ only those it made itself, which the destructor removes unless keep()
// cleared the list.
MadeFolders::MadeFolders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path at = folder; !at.empty() && at != at.root_path(); at = at.parent_path()) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(at, ignored))) break;
    missing.push_back(at);
    if (!at.has_parent_path()) break;
  }
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
    if (mkdir(at->c_str(), 0777) == 0) {
      made_.push_back(*at);
      continue;
    }
    const int error = errno;
    std::error_code ignored;
    if (error == EEXIST && std::filesystem::is_directory(std::filesystem::symlink_status(*at, ignored))) continue;
    // The destructor does not run when the constructor throws.
    for (auto made = made_.rbegin(); made != made_.rend(); ++made) rmdir(made->c_str());
    fail("make folder", *at, error);
  }
}

MadeFolders::~MadeFolders() {
  // rmdir refuses a folder that is not empty, so one that holds other files stays.
  for (auto made = made_.rbegin(); made != made_.rend(); ++made) rmdir(made->c_str());
}

}  // namespace relief::tool
