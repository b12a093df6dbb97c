// Temporaries beside their targets, durable before they count.
#include "tools/output/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "platform/posix/signals.h"
#include "tools/base/tool_errors.h"
#include "tools/output/file_steps.h"
#include "tools/output/made_folders.h"
#include "tools/output/unique_temporary.h"

namespace relief::tool {

using namespace file_steps;

// Gives a target name its finished content by a single rename. The constructor opens a temporary
// in the target's own folder, the write methods fill it, commit syncs and renames it, and the
// destructor removes one that was never committed. write_files_atomically stages every file before
// committing the first, all under one folder lock, and takes back newly created files if a later
// commit fails.
AtomicFile::AtomicFile(const std::filesystem::path& target, Overwrite overwrite)
    : folder_(folder_of(target)), target_(target), overwrite_(overwrite) {
  if (!target.has_filename()) throw ToolError(quoted(target) + " names a folder, not a file");
  name_ = target.filename().string();
  // Refuses early, before any writing; commit checks again through the move, since the name may be
  // taken meanwhile.
  if (overwrite_ == Overwrite::Refuse && exists_in(folder_.fd(), name_)) throw ToolError(exists_message(target_));
  temporary_name_ = make_unique_temporary("." + name_, folder_.path(), [this](const std::string& temporary) {
    fd_ = FileDescriptor(
        openat(folder_.fd(), temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
    return fd_.is_open() ? 0 : errno;
  });
}

AtomicFile::~AtomicFile() {
  if (!committed_ && !temporary_name_.empty()) unlinkat(folder_.fd(), temporary_name_.c_str(), 0);
}

void AtomicFile::write(std::span<const std::uint8_t> bytes) { write_all(fd_.get(), bytes, target_); }

void AtomicFile::write_by_name(const std::function<void(const std::filesystem::path&)>& writer) {
  write_naming_target([&] { writer(temporary_path()); }, {{temporary_path(), target_}});
}

void AtomicFile::commit() { commit(folder_.lock()); }

void AtomicFile::commit(const FolderLock&) {
  if (!fd_.close()) fail("write", target_, errno);
  // Synced by name: a writer that opened it by name may have put a new file there.
  const FileDescriptor written(openat(folder_.fd(), temporary_name_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  // The content must reach the disk before the rename, or a crash could leave the target name on
  // incomplete data.
  if (!written.is_open() || fsync(written.get()) != 0) fail("write", target_, errno);
  if (overwrite_ == Overwrite::Replace) {
    if (renameat(folder_.fd(), temporary_name_.c_str(), folder_.fd(), name_.c_str()) != 0)
      fail("write", target_, errno);
  } else if (const int error = move_without_replacing(folder_.fd(), temporary_name_, name_); error != 0) {
    if (error == EEXIST) throw ToolError(exists_message(target_));
    fail("write", target_, error);
  }
  // Set before the folder sync, which may fail: by now the temporary name is gone and the
  // destructor has nothing to remove.
  committed_ = true;
  folder_.sync();
}

// Deletes the target itself and restores no earlier content, so it suits only names that did not
// exist before the commit.
void AtomicFile::withdraw() {
  if (committed_) unlinkat(folder_.fd(), name_.c_str(), 0);
}

void write_files_atomically(const std::filesystem::path& folder, std::span<const FileToWrite> files,
                            Overwrite overwrite) {
  StopSignals stop;
  throw_if_stopped(stop);
  MadeFolders made(folder);
  std::vector<std::unique_ptr<AtomicFile>> staged;
  for (const FileToWrite& file : files) {
    throw_if_stopped(stop);
    staged.push_back(std::make_unique<AtomicFile>(folder / file.name, overwrite));
    staged.back()->write(file.bytes);
  }
  if (staged.empty()) return;
  const FolderLock held = staged.front()->folder().lock();
  // The last check for a stop: once the commits begin, they are not interrupted halfway through
  // the set.
  throw_if_stopped(stop);
  std::vector<bool> existed;
  // Recorded under the lock and before the first commit, because afterwards a new file and a
  // replaced one look alike.
  for (const FileToWrite& file : files) existed.push_back(exists_in(staged.front()->folder().fd(), file.name));
  std::size_t committed = 0;
  try {
    for (; committed < staged.size(); ++committed) staged[committed]->commit(held);
  } catch (const ToolError& error) {
    std::string replaced;
    // If the third file fails, committed is 2, so files 0 and 1 are withdrawn or reported as
    // replaced.
    for (std::size_t i = 0; i < committed; ++i) {
      if (!existed[i]) {
        staged[i]->withdraw();
      } else {
        replaced += (replaced.empty() ? "" : ", ") + quoted(staged[i]->target());
      }
    }
    if (replaced.empty()) throw;
    throw ToolError(std::string(error.what()) + " (already replaced: " + replaced + ")");
  }
  made.keep();
}

}  // namespace relief::tool
