// An output file written under a temporary name beside its final one and
// renamed into place once complete, so a failed or interrupted command leaves
// no half-written file behind.
#pragma once

#include <filesystem>

#include "platform/dos/dos_files.h"

namespace relief::tool {

class PendingFile {
 public:
  // Creates the temporary file next to `target`; throws ToolError when the folder is not writable.
  explicit PendingFile(std::filesystem::path target);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  const std::filesystem::path& target() const { return target_; }
  const std::filesystem::path& temporary_path() const { return temporary_; }
  // Closes the descriptor, for writers that open the temporary path themselves.
  void close_descriptor();
  // Closes the file and renames it into place; throws ToolError.
  void commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  FileDescriptor fd_;
  bool committed_ = false;
};

}  // namespace relief::tool
