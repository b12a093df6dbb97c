// A folder of files written as one output: an exported web site.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/signals.h"
#include "tools/output/output_folder.h"

namespace relief::tool {

// A folder of files written as one output (an exported web site): staged as
// a hidden folder beside the target, every file durable, then moved into
// place. Where nothing is, the folder moves in whole. Into an empty folder,
// or with Replace into a folder it wrote before, its files move in one by one
// under the folder's lock, each in exchange for the file it replaces, and
// the files of the earlier one that the new one has not go; what else the
// folder holds (a user's robots.txt, photos/) stays, and commit() names it.
// A failure part-way puts back what was there. Every such folder holds the
// file `marker`, listing the names it wrote; only a folder that holds it is
// replaced into, never a file or any other folder. The stop signals are held
// while it lives: a stop ends a write or the commit with nothing written and
// the staging folder removed. Throws ToolError.
class AtomicFolder {
 public:
  AtomicFolder(const std::filesystem::path& target, Overwrite overwrite, std::string marker);
  ~AtomicFolder();
  AtomicFolder(const AtomicFolder&) = delete;
  AtomicFolder& operator=(const AtomicFolder&) = delete;

  // One file of the folder, by its name in it.
  void write(const std::string& name, std::span<const std::uint8_t> bytes);
  // Returns the entries of the folder there that it kept, not having written
  // them (a folder's name ends in "/"), sorted.
  std::vector<std::string> commit();

 private:
  // What is in the target's place, and whether it may be written into.
  enum class There { Nothing, EmptyFolder, OurFolder };
  There what_is_there() const;
  std::vector<std::string> move_into(int folder_fd);

  StopSignals stop_;
  OutputFolder parent_;
  std::filesystem::path target_;
  std::string name_;
  Overwrite overwrite_;
  std::string marker_;
  std::vector<std::string> written_;
  std::string staging_name_;
  FileDescriptor staging_;
};

}  // namespace relief::tool
