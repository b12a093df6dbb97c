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
// writer at a time: flock on the file ".relief-lock" in the folder, which the
// first writer makes and each holder removes as it lets go. (A lock on the
// folder's own descriptor would need the folder to be readable, and one that
// may only be written and searched is not.) A writer that finds the name
// gone or taken by another file once it holds the lock takes the lock again
// on the file that has the name now. Throws ToolError where the lock cannot
// be had: no output is ever moved in unlocked.
class FolderLock {
 public:
  // `folder_fd` stays open while the lock lives; `shown` names the folder in errors.
  FolderLock(int folder_fd, const std::filesystem::path& shown);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int folder_fd_;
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
  FolderLock lock() const { return FolderLock(fd_.get(), path_); }

 private:
  std::filesystem::path path_;
  FileDescriptor fd_;
};

}  // namespace relief::tool
