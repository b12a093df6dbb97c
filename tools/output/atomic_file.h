// Every output of the tool is all or nothing: written under a temporary name
// beside its target, made durable, and only then moved into place, replacing
// an existing file only when asked to. Folders of files (a site) and numbered
// frame sequences have writers of their own beside this one
// (atomic_folder.h, frame_sequence.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "platform/posix/file_descriptor.h"
#include "tools/output/output_folder.h"

namespace relief::tool {

class AtomicFile {
 public:
  // Creates the temporary (the umask's mode, close-on-exec). With Refuse, an
  // existing target is refused at once, and again without a race at commit.
  // Throws ToolError.
  AtomicFile(const std::filesystem::path& target, Overwrite overwrite);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  const std::filesystem::path& target() const { return target_; }
  // For writers that open the file by name (libpng, giflib, ffmpeg).
  std::filesystem::path temporary_path() const { return folder_.path() / temporary_name_; }
  // Runs a writer that opens the file by name; its errors name the target, not the temporary.
  void write_by_name(const std::function<void(const std::filesystem::path&)>& writer);
  void write(std::span<const std::uint8_t> bytes);
  // Syncs the file, moves it into place and syncs the folder; throws ToolError.
  void commit();
  // The same, under a lock of the folder that the caller holds.
  void commit(const FolderLock& held);
  const OutputFolder& folder() const { return folder_; }
  // Takes a committed file back out (it was new; an earlier one cannot come back).
  void withdraw();

 private:
  OutputFolder folder_;
  std::filesystem::path target_;
  std::string name_;
  std::string temporary_name_;
  Overwrite overwrite_;
  FileDescriptor fd_;
  bool committed_ = false;
};

// Files written one after another as a set: the pair "logo.bin" and
// "logo.pal", in `folder`, made with its missing parents when it is not there
// and removed again when the set is not written. Every file is complete before the first is moved in; a move
// that fails takes the new ones back out. The stop signals are held from the
// start: a stop before the moves leaves nothing, one during them waits until
// the set is in. The moves are made under the folder's lock, so that two
// writers never leave a set of mixed files. Throws ToolError.
struct FileToWrite {
  std::string name;
  std::span<const std::uint8_t> bytes;
};
void write_files_atomically(const std::filesystem::path& folder, std::span<const FileToWrite> files,
                            Overwrite overwrite);

}  // namespace relief::tool
