// A site staged beside its target and moved into place whole.
#include "tools/output/atomic_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tools/base/tool_errors.h"
#include "tools/output/file_steps.h"
#include "tools/output/unique_temporary.h"

namespace relief::tool {

using namespace file_steps;

AtomicFolder::AtomicFolder(const std::filesystem::path& target, Overwrite overwrite, std::string marker)
    : parent_(folder_of(target.has_filename() ? target : target.parent_path())),
      target_(target.has_filename() ? target : target.parent_path()),
      name_(target_.filename().string()),
      overwrite_(overwrite),
      marker_(std::move(marker)) {
  if (name_.empty() || name_ == "." || name_ == "..") throw ToolError(quoted(target) + " cannot be replaced by a folder");
  refuse_what_is_not_replaced();
  staging_name_ = make_unique_temporary("." + name_, parent_.path(), [this](const std::string& temporary) {
    return mkdirat(parent_.fd(), temporary.c_str(), 0777) == 0 ? 0 : errno;
  });
  staging_ = FileDescriptor(openat(parent_.fd(), staging_name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!staging_.is_open()) {
    const int error = errno;
    unlinkat(parent_.fd(), staging_name_.c_str(), AT_REMOVEDIR);
    staging_name_.clear();
    fail("write in", parent_.path(), error);
  }
}

AtomicFolder::~AtomicFolder() {
  // Before the commit the staging folder holds the new files; after an exchange, the old ones.
  if (!staging_name_.empty()) remove_tree(parent_.fd(), staging_name_);
}

// What is in the target's place stays unless it is a folder of ours and Replace was asked for.
void AtomicFolder::refuse_what_is_not_replaced() const {
  struct stat there {};
  if (fstatat(parent_.fd(), name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(there.st_mode)) throw ToolError(quoted(target_) + " is not a folder: it is not replaced");
  if (overwrite_ == Overwrite::Refuse) throw ToolError(exists_message(target_));
  const std::string marker = name_ + "/" + marker_;
  if (fstatat(parent_.fd(), marker.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(there.st_mode)) {
    throw ToolError(quoted(target_) + " is not a folder that this command wrote (it has no " + marker_ +
                    "): it is not replaced");
  }
}

void AtomicFolder::write(const std::string& name, std::span<const std::uint8_t> bytes) {
  throw_if_stopped(stop_);
  const std::filesystem::path shown = target_ / name;
  const FileDescriptor file(
      openat(staging_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
  if (!file.is_open()) fail("write", shown, errno);
  write_all(file.get(), bytes, shown);
  if (fsync(file.get()) != 0) fail("write", shown, errno);
}

void AtomicFolder::commit() {
  write(marker_, {});
  if (fsync(staging_.get()) != 0 && errno != EINVAL) fail("write", target_, errno);
  const FolderLock held = parent_.lock();
  throw_if_stopped(stop_);
  refuse_what_is_not_replaced();
  int error = move_without_replacing(parent_.fd(), staging_name_, name_);
  if ((error == EEXIST || error == ENOTEMPTY) && overwrite_ == Overwrite::Refuse) {
    throw ToolError(exists_message(target_));
  }
  if (error == EEXIST || error == ENOTEMPTY) {
    // The old folder takes the staging name and goes with it.
    error = renameat2(parent_.fd(), staging_name_.c_str(), parent_.fd(), name_.c_str(), RENAME_EXCHANGE) == 0
                ? 0
                : errno;
  } else if (error == 0) {
    staging_name_.clear();
  }
  if (error != 0) fail("write", target_, error);
  parent_.sync();
}

}  // namespace relief::tool
