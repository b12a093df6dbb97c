// The folder an output goes to: open for the whole write, cleared of what
// killed runs left in it, and locked while a writer moves its outputs in.
#pragma once

#include <filesystem>

#include "platform/posix/file_descriptor.h"

namespace relief::tool {

enum class Overwrite { Refuse, Replace };

// With Refuse, throws the "exists already (use --force to replace it)" error
// when `target` exists: the early answer, before any work, that a commit
// gives again.
void refuse_existing_output(const std::filesystem::path& target, Overwrite overwrite);

// The lock that writers of one folder take to move their outputs in, one
// writer at a time: flock on a descriptor of the folder itself, so that no
// lock file is ever left. Where the folder cannot be opened for it (a folder
// we may only search), there is no lock and moves go on as before.
class FolderLock {
 public:
  explicit FolderLock(int folder_fd);

 private:
  FileDescriptor fd_;
};

class OutputFolder {
 public:
  // Throws ToolError when it is missing or not a folder. Removes the stale
  // temporaries of killed runs found in it.
  explicit OutputFolder(std::filesystem::path path);

  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_.get(); }
  // Makes the folder's entries durable; throws ToolError.
  void sync() const;
  // Waits until no other writer moves outputs into this folder.
  FolderLock lock() const { return FolderLock(fd_.get()); }

 private:
  std::filesystem::path path_;
  FileDescriptor fd_;
};

}  // namespace relief::tool
