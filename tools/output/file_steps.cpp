// The shared steps of the outputs' writers.
#include "tools/output/file_steps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/base/tool_errors.h"

namespace relief::tool::file_steps {

void fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw ToolError("cannot " + what + " " + quoted(path) + ": " + std::strerror(error));
}

std::string exists_message(const std::filesystem::path& path) {
  return quoted(path) + " exists already (use --force to replace it)";
}

std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

bool exists_in(int folder_fd, const std::string& name) {
  struct stat status {};
  return fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void write_all(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& shown) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) fail("write", shown, wrote < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(wrote);
  }
}

int move_without_replacing(int folder_fd, const std::string& from, const std::string& to) {
  if (renameat2(folder_fd, from.c_str(), folder_fd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (linkat(folder_fd, from.c_str(), folder_fd, to.c_str(), 0) != 0) return errno;
  unlinkat(folder_fd, from.c_str(), 0);
  return 0;
}

std::vector<std::string> names_in(int folder_fd, const char* name, int flags, FileDescriptor& listed) {
  listed = FileDescriptor(openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags));
  if (!listed.is_open()) return {};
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
  if (unlinkat(folder_fd, name.c_str(), 0) == 0 || errno != EISDIR) return;
  FileDescriptor folder;
  for (const std::string& inner : names_in(folder_fd, name.c_str(), O_NOFOLLOW, folder)) {
    remove_tree(folder.get(), inner);
  }
  unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR);
}

void write_naming_target(const std::function<void(const std::filesystem::path&)>& writer,
                         const std::filesystem::path& temporary, const std::filesystem::path& target) {
  try {
    writer(temporary);
  } catch (const ToolError& error) {
    std::string message = error.what();
    if (const std::size_t at = message.find(temporary.string()); at != std::string::npos) {
      message.replace(at, temporary.string().size(), target.string());
    }
    throw ToolError(message);
  }
}

}  // namespace relief::tool::file_steps
