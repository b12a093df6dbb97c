// Temporaries beside their targets, durable before they count.
#include "tools/output/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "tools/cli/tool_support.h"

namespace relief::tool {

namespace {

// ".<target>.relief-<pid>-<random>.tmp" for a file, ".relief-frames-<pid>-<random>.tmp" for a staging folder.
constexpr const char* kTemporaryMark = ".relief-";
constexpr const char* kTemporaryEnd = ".tmp";
constexpr int kCreateAttempts = 100;

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path, int error) {
  throw ToolError("cannot " + what + " " + quoted(path) + ": " + std::strerror(error));
}

// "<pid>-<random>": whose it is, and unlike any other of its.
std::string owner_and_chance() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char text[32];
  std::snprintf(text, sizeof text, "%ld-%08llx", static_cast<long>(getpid()),
                static_cast<unsigned long long>(random() & 0xFFFFFFFFu));
  return text;
}

std::string temporary_name(const std::string& stem) {
  return stem + kTemporaryMark + owner_and_chance() + kTemporaryEnd;
}

// The writer's process id, when `name` is one of our temporaries.
std::optional<pid_t> temporary_owner(const std::string& name) {
  const std::string end = kTemporaryEnd;
  if (name.empty() || name[0] != '.' || name.size() <= end.size() ||
      name.compare(name.size() - end.size(), end.size(), end) != 0) {
    return std::nullopt;
  }
  const std::size_t mark = name.rfind(kTemporaryMark);
  if (mark == std::string::npos) return std::nullopt;
  std::size_t at = mark + std::strlen(kTemporaryMark);
  if (name.compare(at, 7, "frames-") == 0) at += 7;
  pid_t pid = 0;
  std::size_t digits = 0;
  for (; at < name.size() && name[at] >= '0' && name[at] <= '9' && digits < 10; ++at, ++digits) {
    pid = pid * 10 + (name[at] - '0');
  }
  if (digits == 0 || at >= name.size() || name[at] != '-') return std::nullopt;
  return pid;
}

bool process_is_gone(pid_t pid) { return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH; }

// The names in folder `name` of `folder_fd` (nothing where it cannot be
// listed), with the descriptor it was listed through, still open.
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

// Removes `name` and, when it is a folder, all it holds. Links are removed,
// never followed.
void remove_tree(int folder_fd, const std::string& name) {
  if (unlinkat(folder_fd, name.c_str(), 0) == 0 || errno != EISDIR) return;
  FileDescriptor folder;
  for (const std::string& inner : names_in(folder_fd, name.c_str(), O_NOFOLLOW, folder)) {
    remove_tree(folder.get(), inner);
  }
  unlinkat(folder_fd, name.c_str(), AT_REMOVEDIR);
}

// Temporaries whose writer no longer runs: left by a run that was killed. A
// folder we may only search keeps what it holds.
void remove_stale_temporaries(int folder_fd) {
  FileDescriptor folder;
  std::vector<std::string> stale;
  for (const std::string& name : names_in(folder_fd, ".", 0, folder)) {
    const std::optional<pid_t> owner = temporary_owner(name);
    if (owner && process_is_gone(*owner)) stale.push_back(name);
  }
  for (const std::string& name : stale) remove_tree(folder_fd, name);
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

bool exists_in(int folder_fd, const std::string& name) {
  struct stat status {};
  return fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Moves `from` to `to` in one folder without ever replacing: renameat2's
// RENAME_NOREPLACE, or where the file system cannot promise that, a hard link
// (which fails on an existing name) and an unlink. Returns 0 or an errno.
int move_without_replacing(int folder_fd, const std::string& from, const std::string& to) {
  if (renameat2(folder_fd, from.c_str(), folder_fd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (linkat(folder_fd, from.c_str(), folder_fd, to.c_str(), 0) != 0) return errno;
  unlinkat(folder_fd, from.c_str(), 0);
  return 0;
}

std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

// Runs `writer` on `temporary`; an error that names it names `target` instead.
void write_naming_target(const std::function<void(const std::filesystem::path&)>& writer,
                         const std::filesystem::path& temporary, const std::filesystem::path& target) {
  try {
    writer(temporary);
  } catch (const Interrupted&) {
    throw;
  } catch (const ToolError& error) {
    std::string message = error.what();
    if (const std::size_t at = message.find(temporary.string()); at != std::string::npos) {
      message.replace(at, temporary.string().size(), target.string());
    }
    throw ToolError(message);
  }
}

}  // namespace

std::string exists_message(const std::filesystem::path& path) {
  return quoted(path) + " exists already (use --force to replace it)";
}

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

AtomicFile::AtomicFile(const std::filesystem::path& target, Overwrite overwrite)
    : folder_(folder_of(target)), target_(target), overwrite_(overwrite) {
  if (!target.has_filename()) throw ToolError(quoted(target) + " names a folder, not a file");
  name_ = target.filename().string();
  if (overwrite_ == Overwrite::Refuse && exists_in(folder_.fd(), name_)) throw ToolError(exists_message(target_));
  for (int attempt = 0; attempt < kCreateAttempts && !fd_.is_open(); ++attempt) {
    temporary_name_ = temporary_name("." + name_);
    fd_ = FileDescriptor(openat(folder_.fd(), temporary_name_.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd_.is_open() && errno != EEXIST) {
      temporary_name_.clear();
      fail("write in", folder_.path(), errno);
    }
  }
  if (!fd_.is_open()) {
    temporary_name_.clear();
    fail("write in", folder_.path(), EEXIST);
  }
}

AtomicFile::~AtomicFile() {
  if (!committed_ && !temporary_name_.empty()) unlinkat(folder_.fd(), temporary_name_.c_str(), 0);
}

void AtomicFile::write(std::span<const std::uint8_t> bytes) { write_all(fd_.get(), bytes, target_); }

void AtomicFile::write_by_name(const std::function<void(const std::filesystem::path&)>& writer) {
  write_naming_target(writer, temporary_path(), target_);
}

void AtomicFile::commit() { commit(folder_.lock()); }

void AtomicFile::commit(const FolderLock&) {
  if (!fd_.close()) fail("write", target_, errno);
  // Synced by name: a writer that opened it by name may have put a new file there.
  const FileDescriptor written(openat(folder_.fd(), temporary_name_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!written.is_open() || fsync(written.get()) != 0) fail("write", target_, errno);
  if (overwrite_ == Overwrite::Replace) {
    if (renameat(folder_.fd(), temporary_name_.c_str(), folder_.fd(), name_.c_str()) != 0)
      fail("write", target_, errno);
  } else if (const int error = move_without_replacing(folder_.fd(), temporary_name_, name_); error != 0) {
    if (error == EEXIST) throw ToolError(exists_message(target_));
    fail("write", target_, error);
  }
  committed_ = true;
  folder_.sync();
}

void AtomicFile::withdraw() {
  if (committed_) unlinkat(folder_.fd(), name_.c_str(), 0);
}

AtomicFolder::AtomicFolder(const std::filesystem::path& target, Overwrite overwrite, std::string marker)
    : parent_(folder_of(target.has_filename() ? target : target.parent_path())),
      target_(target.has_filename() ? target : target.parent_path()),
      name_(target_.filename().string()),
      overwrite_(overwrite),
      marker_(std::move(marker)) {
  if (name_.empty() || name_ == "." || name_ == "..") throw ToolError(quoted(target) + " cannot be replaced by a folder");
  refuse_what_is_not_replaced();
  for (int attempt = 0; attempt < kCreateAttempts && staging_name_.empty(); ++attempt) {
    const std::string named = temporary_name("." + name_);
    if (mkdirat(parent_.fd(), named.c_str(), 0777) == 0) {
      staging_name_ = named;
    } else if (errno != EEXIST) {
      fail("write in", parent_.path(), errno);
    }
  }
  if (staging_name_.empty()) fail("write in", parent_.path(), EEXIST);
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

void write_files_atomically(const std::filesystem::path& folder, std::span<const FileToWrite> files,
                            Overwrite overwrite) {
  StopSignals stop;
  std::vector<std::unique_ptr<AtomicFile>> staged;
  for (const FileToWrite& file : files) {
    throw_if_stopped(stop);
    staged.push_back(std::make_unique<AtomicFile>(folder / file.name, overwrite));
    staged.back()->write(file.bytes);
  }
  if (staged.empty()) return;
  const FolderLock held = staged.front()->folder().lock();
  throw_if_stopped(stop);
  std::vector<bool> existed;
  for (const FileToWrite& file : files) existed.push_back(exists_in(staged.front()->folder().fd(), file.name));
  std::size_t committed = 0;
  try {
    for (; committed < staged.size(); ++committed) staged[committed]->commit(held);
  } catch (const ToolError& error) {
    std::string replaced;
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
}

AtomicFrameSequence::AtomicFrameSequence(std::function<std::string(std::uint64_t)> name_for, Overwrite overwrite)
    : name_for_(std::move(name_for)), overwrite_(overwrite) {
  const std::filesystem::path first = name_for_(1);
  const std::filesystem::path folder = folder_of(first);
  if (folder != folder_of(name_for_(2))) {
    throw ToolError("the frame number must be in the file name, not in a folder's: " + quoted(first));
  }
  make_missing_folders(folder);
  try {
    folder_ = std::make_unique<OutputFolder>(folder);
    const std::string name = first.filename().string();
    if (overwrite_ == Overwrite::Refuse && exists_in(folder_->fd(), name)) throw ToolError(exists_message(first));
    for (int attempt = 0; attempt < kCreateAttempts && staging_name_.empty(); ++attempt) {
      const std::string named = std::string(kTemporaryMark) + "frames-" + owner_and_chance() + kTemporaryEnd;
      if (mkdirat(folder_->fd(), named.c_str(), 0777) == 0) {
        staging_name_ = named;
      } else if (errno != EEXIST) {
        fail("write in", folder, errno);
      }
    }
    if (staging_name_.empty()) fail("write in", folder, EEXIST);
  } catch (...) {
    folder_.reset();
    for (auto made = made_folders_.rbegin(); made != made_folders_.rend(); ++made) rmdir(made->c_str());
    throw;
  }
}

// Missing folders are made from the outermost in, and remembered to be
// removed again; one that another writer makes meanwhile is theirs.
void AtomicFrameSequence::make_missing_folders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  for (std::filesystem::path at = folder; !at.empty() && at != at.root_path(); at = at.parent_path()) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(at, ignored))) break;
    missing.push_back(at);
    if (!at.has_parent_path()) break;
  }
  for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
    if (mkdir(at->c_str(), 0777) == 0) {
      made_folders_.push_back(*at);
      continue;
    }
    const int error = errno;
    std::error_code ignored;
    if (error == EEXIST && std::filesystem::is_directory(std::filesystem::symlink_status(*at, ignored))) continue;
    for (auto made = made_folders_.rbegin(); made != made_folders_.rend(); ++made) rmdir(made->c_str());
    fail("make folder", *at, error);
  }
}

AtomicFrameSequence::~AtomicFrameSequence() {
  if (!staging_name_.empty()) remove_tree(folder_->fd(), staging_name_);
  if (committed_) return;
  folder_.reset();
  for (auto made = made_folders_.rbegin(); made != made_folders_.rend(); ++made) rmdir(made->c_str());
}

std::filesystem::path AtomicFrameSequence::target_name(std::uint64_t number) const {
  return std::filesystem::path(name_for_(number)).filename();
}

void AtomicFrameSequence::write_frame(std::uint64_t number,
                                      const std::function<void(const std::filesystem::path&)>& writer) {
  write_naming_target(writer, staged_path(number), name_for_(number));
}

std::filesystem::path AtomicFrameSequence::staged_path(std::uint64_t number) const {
  return folder_->path() / staging_name_ / target_name(number);
}

void AtomicFrameSequence::commit(std::uint64_t count) {
  // Each frame is made durable before any is moved in.
  for (std::uint64_t number = 1; number <= count; ++number) {
    const FileDescriptor fd(open(staged_path(number).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.is_open() || fsync(fd.get()) != 0) fail("write", staged_path(number), errno);
  }
  // A frame that replaces one swaps places with it, so the old one waits in
  // the staging folder until every new frame is in. One writer at a time:
  // another's moves between ours would mix two recordings.
  const FolderLock held = folder_->lock();
  std::vector<Move> moves;
  for (std::uint64_t number = 1; number <= count; ++number) {
    const std::string name = target_name(number).string();
    const std::string staged = staging_name_ + "/" + name;
    int error = 0;
    Move move = Move::New;
    struct stat there {};
    // Only a file is replaced: a folder swapped out would be removed with the staging folder.
    if (fstatat(folder_->fd(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(there.st_mode)) {
      undo_moves(moves);
      throw ToolError(quoted(std::filesystem::path(name_for_(number))) +
                      " is a folder in the way; nothing was written");
    }
    if (overwrite_ == Overwrite::Replace &&
        renameat2(folder_->fd(), staged.c_str(), folder_->fd(), name.c_str(), RENAME_EXCHANGE) == 0) {
      move = Move::Exchanged;
    } else if (overwrite_ == Overwrite::Replace && errno != ENOENT) {
      // A file system without exchange: the old frame is gone once replaced.
      move = Move::Replaced;
      error = renameat(folder_->fd(), staged.c_str(), folder_->fd(), name.c_str()) == 0 ? 0 : errno;
    } else {
      error = move_without_replacing(folder_->fd(), staged, name);
    }
    if (error != 0) {
      undo_moves(moves);
      if (error == EEXIST) throw ToolError(exists_message(name_for_(number)) + "; nothing was written");
      fail("write", name_for_(number), error);
    }
    moves.push_back(move);
  }
  if (overwrite_ == Overwrite::Replace) remove_later_frames(count);
  committed_ = true;
  folder_->sync();
}

// The frames after the last new one, as an earlier, longer recording left
// them, go into the staging folder and with it.
void AtomicFrameSequence::remove_later_frames(std::uint64_t count) {
  for (std::uint64_t number = count + 1;; ++number) {
    const std::string name = target_name(number).string();
    struct stat there {};
    if (fstatat(folder_->fd(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(there.st_mode)) return;
    const std::string staged = staging_name_ + "/" + name;
    if (renameat(folder_->fd(), name.c_str(), folder_->fd(), staged.c_str()) != 0) return;
  }
}

void AtomicFrameSequence::undo_moves(const std::vector<Move>& moves) {
  for (std::uint64_t number = 1; number <= moves.size(); ++number) {
    const std::string name = target_name(number).string();
    const std::string staged = staging_name_ + "/" + name;
    switch (moves[number - 1]) {
      case Move::New: unlinkat(folder_->fd(), name.c_str(), 0); break;
      case Move::Exchanged:
        renameat2(folder_->fd(), staged.c_str(), folder_->fd(), name.c_str(), RENAME_EXCHANGE);
        break;
      case Move::Replaced: break;
    }
  }
}

}  // namespace relief::tool
