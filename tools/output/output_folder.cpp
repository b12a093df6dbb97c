// Output folders and their lock.
#include "tools/output/output_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/base/tool_errors.h"
#include "tools/output/file_steps.h"
#include "tools/output/unique_temporary.h"

namespace relief::tool {

using namespace file_steps;

namespace {

constexpr const char* kLockName = ".relief-lock";

// The lock file, made readable to every writer of the folder whatever its
// maker's umask; -1 with errno when it can be neither made nor opened.
int open_lock_file(int folder_fd) {
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  for (;;) {
    const int made = openat(folder_fd, kLockName, flags | O_CREAT | O_EXCL, 0444);
    if (made >= 0) {
      fchmod(made, 0444);
      return made;
    }
    if (errno != EEXIST) return -1;
    const int opened = openat(folder_fd, kLockName, flags);
    // Gone between the two: its holder let go.
    if (opened >= 0 || errno != ENOENT) return opened;
  }
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

FolderLock::FolderLock(int folder_fd, const std::filesystem::path& shown) : folder_fd_(folder_fd) {
  const auto refuse = [&shown](const std::string& why) {
    throw ToolError("cannot lock " + quoted(shown) + " against other writers: " + why + "; nothing was written");
  };
  for (;;) {
    fd_ = FileDescriptor(open_lock_file(folder_fd));
    if (!fd_.is_open()) refuse(kLockName + std::string(": ") + std::strerror(errno));
    struct stat held {};
    if (fstat(fd_.get(), &held) != 0) refuse(std::strerror(errno));
    if (!S_ISREG(held.st_mode)) refuse(kLockName + std::string(" there is not a lock file"));
    while (flock(fd_.get(), LOCK_EX) != 0) {
      if (errno != EINTR) refuse(std::strerror(errno));
    }
    struct stat named {};
    if (fstatat(folder_fd, kLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 && same_file(named, held)) return;
    // The holder before us let go and removed it: the lock is on whatever file has the name now.
    fd_.close();
  }
}

FolderLock::~FolderLock() {
  // Removed while still held, so that a writer waiting on this file finds it gone and takes the next one.
  if (fd_.is_open()) unlinkat(folder_fd_, kLockName, 0);
}

void refuse_existing_output(const std::filesystem::path& target, Overwrite overwrite) {
  if (overwrite == Overwrite::Replace) return;
  std::error_code ignored;
  if (std::filesystem::exists(std::filesystem::symlink_status(target, ignored)))
    throw ToolError(exists_message(target));
}

OutputFolder::OutputFolder(std::filesystem::path path) : path_(std::move(path)) {
  fd_ = FileDescriptor(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder we may write in but not list can still take the file.
  if (!fd_.is_open() && errno == EACCES) fd_ = FileDescriptor(open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd_.is_open()) {
    if (errno == ENOENT) throw ToolError("output folder " + quoted(path_) + " does not exist");
    if (errno == ENOTDIR) throw ToolError(quoted(path_) + " is not a folder");
    fail("open folder", path_, errno);
  }
  remove_stale_temporaries(fd_.get());
}

void OutputFolder::sync() const {
  // A folder opened only to search in cannot be synced (EBADF); its entries are the file system's to keep.
  if (fsync(fd_.get()) != 0 && errno != EBADF && errno != EINVAL && errno != EROFS) fail("write in", path_, errno);
}

}  // namespace relief::tool
