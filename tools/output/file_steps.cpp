// The shared steps of the outputs' writers.
#include "tools/output/file_steps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/base/tool_errors.h"

namespace relief::tool::file_steps {

// Holds the file operations that the output writers build on, and turns their failures into
// ToolErrors that name a path the user knows. Most work relative to an open folder descriptor.
// Some throw through fail(), while others return an errno or an empty result and leave the
// decision to the caller, so errno must be read before another call changes it.
void fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw ToolError("cannot " + what + " " + quoted(path) + ": " + std::strerror(error));
}

namespace {

// The file systems that hold no files of a user's, by their magic number (statfs(2)).
const char* special_file_system(long type) {
  switch (type) {
    case 0x9fa0: return "proc";
    case 0x62656572: return "sysfs";
    case 0x27e0eb: return "cgroup";
    case 0x63677270: return "cgroup2";
    case 0x64626720: return "debugfs";
    case 0x1cd1: return "devpts";
    default: return nullptr;
  }
}

}  // namespace

void fail_to_write_in(const std::filesystem::path& folder, int error) {
  // Only ENOENT is puzzling for a folder that was already found: either it has gone since, or its
  // file system makes no new files. Whether statfs still finds the path tells which.
  if (error != ENOENT) fail("write in", folder, error);
  struct statfs system {};
  if (statfs(folder.c_str(), &system) != 0) {
    throw ToolError("cannot write in " + quoted(folder) + ": it was removed while writing");
  }
  const char* special = special_file_system(static_cast<long>(system.f_type));
  throw ToolError("cannot write in " + quoted(folder) + ": it takes no new files (" +
                  (special ? "it is in the " + std::string(special) + " file system, the kernel's view of itself"
                           : std::string("its file system makes none")) +
                  "); choose a folder of your own");
}

std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

bool exists_in(int folder_fd, const std::string& name) {
  struct stat status {};
  // Links are not followed, so a dangling link counts as existing.
  return fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void write_all(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& shown) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno and would loop for ever, so it is reported as a full disk.
    if (wrote <= 0) fail("write", shown, wrote < 0 ? errno : ENOSPC);
    // A write may take only part: if 4096 of 10000 bytes go, the next starts at 4096 with 5904
    // left.
    done += static_cast<std::size_t>(wrote);
  }
}

int move_without_replacing(int folder_fd, const std::string& from, const std::string& to) {
  if (renameat2(folder_fd, from.c_str(), folder_fd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only these two mean that the flag is not supported; others, such as EEXIST, are the answer
  // itself.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (linkat(folder_fd, from.c_str(), folder_fd, to.c_str(), 0) != 0) return errno;
  unlinkat(folder_fd, from.c_str(), 0);
  return 0;
}

std::vector<std::string> names_in(int folder_fd, const char* name, int flags, FileDescriptor& listed) {
  listed = FileDescriptor(openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags));
  if (!listed.is_open()) return {};
  // closedir() closes the descriptor it was given, so it gets a copy and the caller's stays open.
  const int copy = dup(listed.get());
  DIR* entries = copy < 0 ? nullptr : fdopendir(copy);
  if (entries == nullptr) {
    if (copy >= 0) close(copy);
    return {};
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(entries)) {
    const std::string inner = entry->d_name;
    if (inner != "." && inner != "..") names.push_back(inner);
  }
  closedir(entries);
  return names;
}

void remove_tree(int folder_fd, const std::string& name) {
  // Without AT_REMOVEDIR, Linux answers EISDIR for a folder; anything else is removed by this one
  // call. Other errors end quietly, as destructors call this.
  if (unlinkat(folder_fd, name.c_str(), 0) == 0 || errno != EISDIR) return;
  FileDescriptor folder;
  // The names are all collected before the first removal, and the inner calls work through the
  // descriptor in `folder`, which stays open until the loop ends.
  for (const std::string& inner : names_in(folder_fd, name.c_str(), O_NOFOLLOW, folder)) {
    remove_tree(folder.get(), inner);
  }
  unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR);
}

void write_naming_target(const std::function<void()>& writer, std::initializer_list<PathShown> shown) {
  try {
    writer();
  } catch (const Interrupted&) {
    throw;
  } catch (const ToolError& error) {
    std::string message = error.what();
    for (const PathShown& path : shown) {
      const std::string from = path.from.string();
      const std::string to = path.to.string();
      // The search goes on behind the inserted text, so a `to` that contains `from` is not
      // replaced again: "a" to "aa" gives "aa" and ends. An empty `from` would match everywhere
      // and is skipped.
      for (std::size_t at = message.find(from); !from.empty() && at != std::string::npos;
           at = message.find(from, at + to.size())) {
        message.replace(at, from.size(), to);
      }
    }
    throw ToolError(message);
  }
}

}  // namespace relief::tool::file_steps
