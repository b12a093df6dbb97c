// Temporaries beside their targets: named for the writer's process and a
// random chance, so that no two writers ever share one, and so that the next
// writer into a folder knows and removes those of a run that was killed.
//   ".<target>.relief-<pid>-<random>.tmp"    a file, or a site's staging folder
//   ".relief-frames-<pid>-<random>.tmp"      a frame sequence's staging folder
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace relief::tool {

// The temporary's name to take in `folder`: the stem ("." and the target's
// name) or, with an empty stem, a frame sequence's staging folder.
// `make(name)` makes the entry under one name and returns 0 or an errno; a
// name some other writer has taken (EEXIST) is tried again under another.
// Returns the name made; throws ToolError naming `folder` on any other error.
std::string make_unique_temporary(const std::string& stem, const std::filesystem::path& folder,
                                  const std::function<int(const std::string& name)>& make);

// Removes the temporaries whose writer no longer runs, left by runs that were
// killed. A folder we may only search keeps what it holds.
void remove_stale_temporaries(int folder_fd);

}  // namespace relief::tool
