// A folder of files written as one output: an exported web site.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/signals.h"
#include "tools/output/output_folder.h"

namespace relief::tool {

// A folder of files written as one output (an exported web site): staged as
// a hidden folder beside the target, every file durable, then moved into
// place whole, where nothing is or, with Replace, in exchange for the folder
// there, which is then removed with all it holds. Every such folder holds
// the file `marker`, and only a folder that holds it is replaced: a file or
// any other folder in the target's place is never replaced. The stop signals
// are held while it lives: a stop ends a write or the commit with nothing
// written and the staging folder removed. Throws ToolError.
class AtomicFolder {
 public:
  AtomicFolder(const std::filesystem::path& target, Overwrite overwrite, std::string marker);
  ~AtomicFolder();
  AtomicFolder(const AtomicFolder&) = delete;
  AtomicFolder& operator=(const AtomicFolder&) = delete;

  // One file of the folder, by its name in it.
  void write(const std::string& name, std::span<const std::uint8_t> bytes);
  void commit();

 private:
  void refuse_what_is_not_replaced() const;

  StopSignals stop_;
  OutputFolder parent_;
  std::filesystem::path target_;
  std::string name_;
  Overwrite overwrite_;
  std::string marker_;
  std::string staging_name_;
  FileDescriptor staging_;
};

}  // namespace relief::tool
