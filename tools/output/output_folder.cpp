// Output folders and their lock.
#include "tools/output/output_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "tools/base/tool_errors.h"
#include "tools/output/file_steps.h"
#include "tools/output/unique_temporary.h"

namespace relief::tool {

using namespace file_steps;

FolderLock::FolderLock(int folder_fd) : fd_(openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (!fd_.is_open()) return;
  while (flock(fd_.get(), LOCK_EX) != 0 && errno == EINTR) {
  }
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
