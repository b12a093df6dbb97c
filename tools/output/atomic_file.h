// Every output of the tool is all or nothing: written under a temporary name
// beside its target, made durable, and only then moved into place, replacing
// an existing file only when asked to. A numbered frame sequence is staged in
// a folder of its own and moved in only once the whole recording is there.
// Temporaries carry the writer's process id, so that the next writer into the
// folder removes those of a run that was killed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/posix/file_descriptor.h"
#include "platform/posix/signals.h"

namespace relief::tool {

enum class Overwrite { Refuse, Replace };

// "'NAME' exists already (use --force to replace it)": what every refused output says.
std::string exists_message(const std::filesystem::path& path);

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

// The folder an output goes to, open for the whole write.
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

// With Refuse, throws the "exists already (use --force to replace it)" error
// when `target` exists: the early answer, before any work, that a commit
// gives again.
void refuse_existing_output(const std::filesystem::path& target, Overwrite overwrite);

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
// "logo.pal". Every file is complete before the first is moved in; a move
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

// Numbered frames: `name_for(n)` gives frame n's path; all of them in one
// folder, made (with any missing parents) when it is not there and removed
// again when the sequence is not committed.
class AtomicFrameSequence {
 public:
  AtomicFrameSequence(std::function<std::string(std::uint64_t)> name_for, Overwrite overwrite);
  ~AtomicFrameSequence();
  AtomicFrameSequence(const AtomicFrameSequence&) = delete;
  AtomicFrameSequence& operator=(const AtomicFrameSequence&) = delete;

  // Runs a writer for frame `number`, which it writes where the frame waits
  // for the commit; its errors name the frame, not the staging folder.
  void write_frame(std::uint64_t number, const std::function<void(const std::filesystem::path&)>& writer);
  // Moves frames 1 to `count` into place, under the folder's lock, and takes
  // out the frames of an earlier, longer sequence that follow them. A failure
  // part-way puts back what was there before, so an earlier recording stays
  // whole. Throws ToolError.
  void commit(std::uint64_t count);

 private:
  // How a frame came into place: where it was not, in exchange for the one
  // there, or over it on a file system that cannot exchange.
  enum class Move { New, Exchanged, Replaced };

  std::filesystem::path target_name(std::uint64_t number) const;
  std::filesystem::path staged_path(std::uint64_t number) const;
  void undo_moves(const std::vector<Move>& moves);
  void make_missing_folders(const std::filesystem::path& folder);
  void remove_later_frames(std::uint64_t count);

  std::function<std::string(std::uint64_t)> name_for_;
  Overwrite overwrite_;
  std::vector<std::filesystem::path> made_folders_;
  std::unique_ptr<OutputFolder> folder_;
  std::string staging_name_;
  bool committed_ = false;
};

}  // namespace relief::tool
