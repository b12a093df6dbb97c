// A site staged beside its target and moved into place whole.
#include "tools/output/atomic_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tools/base/tool_errors.h"
#include "tools/output/file_steps.h"
#include "tools/output/unique_temporary.h"

namespace relief::tool {

using namespace file_steps;

// Builds a folder in a hidden staging folder beside the target, then renames it into place. The
// constructor refuses an unsuitable target before making anything; write() adds durable files to
// the staging folder and notes their names. commit() adds the marker, locks the parent folder and
// looks at the target again, then either renames the staging folder whole or has move_into()
// exchange the files one by one. The destructor removes whatever staging_name_ names, so that
// field is cleared once the folder has moved. commit() comes once, after the last write().
AtomicFolder::AtomicFolder(const std::filesystem::path& target, Overwrite overwrite, std::string marker)
    : parent_(folder_of(target.has_filename() ? target : target.parent_path())),
      target_(target.has_filename() ? target : target.parent_path()),
      name_(target_.filename().string()),
      overwrite_(overwrite),
      marker_(std::move(marker)) {
  // The path "out/site/" has no file name, so "out/site" is used and the name is "site"; "/"
  // leaves an empty name and is refused.
  if (name_.empty() || name_ == "." || name_ == "..") throw ToolError(quoted(target) + " cannot be replaced by a folder");
  // Called for its refusals alone; commit() asks again under the lock, since the target can change
  // in between.
  what_is_there();
  staging_name_ = make_unique_temporary("." + name_, parent_.path(), [this](const std::string& temporary) {
    return mkdirat(parent_.fd(), temporary.c_str(), 0777) == 0 ? 0 : errno;
  });
  staging_ = FileDescriptor(openat(parent_.fd(), staging_name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!staging_.is_open()) {
    // A constructor that throws gets no destructor call, so the empty staging folder is removed
    // here. The errno is kept first because unlinkat can overwrite it.
    const int error = errno;
    unlinkat(parent_.fd(), staging_name_.c_str(), AT_REMOVEDIR);
    staging_name_.clear();
    fail("write in", parent_.path(), error);
  }
}

AtomicFolder::~AtomicFolder() {
  // Before the commit the staging folder holds the new files; after it, the replaced ones.
  if (!staging_name_.empty()) remove_tree(parent_.fd(), staging_name_);
}

namespace {

// The names that a folder's marker lists: those its writer wrote there. An
// older marker lists none.
std::vector<std::string> listed_names(int folder_fd, const std::string& marker) {
  // O_NONBLOCK keeps the open from waiting for a writer should the name be a FIFO, and O_NOFOLLOW
  // refuses a link.
  const FileDescriptor file(openat(folder_fd, marker.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.is_open()) return {};
  // A marker lists a handful of names: more than this is no marker of ours.
  std::string text(64 * 1024, '\0');
  std::size_t size = 0;
  for (ssize_t got = 1; got > 0 && size < text.size(); size += static_cast<std::size_t>(got)) {
    got = read(file.get(), text.data() + size, text.size() - size);
    if (got < 0 && errno == EINTR) got = 0;
    if (got < 0) return {};
  }
  text.resize(size);
  std::vector<std::string> names;
  for (std::size_t at = 0; at < text.size();) {
    // The min turns "no newline found" into the end of the text: "a\nb" gives "a" (0 to 1), then
    // "b" (2 to 3), and at = 4 ends the loop.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string name = text.substr(at, end - at);
    // The names are later used in renames relative to the folder; one with a slash, or "..", would
    // reach outside it.
    if (!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos) names.push_back(name);
    at = end + 1;
  }
  return names;
}

bool is_one_of(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// What is in the target's place stays unless it is an empty folder, or a
// folder of ours and Replace was asked for.
AtomicFolder::There AtomicFolder::what_is_there() const {
  struct stat there {};
  if (fstatat(parent_.fd(), name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) return There::Nothing;
  // Links are not followed, so a link to a folder is refused here too.
  if (!S_ISDIR(there.st_mode)) throw ToolError(quoted(target_) + " is not a folder: it is not replaced");
  FileDescriptor listed;
  const std::vector<std::string> entries = names_in(parent_.fd(), name_.c_str(), O_NOFOLLOW, listed);
  // The list is also empty when the folder cannot be opened; the descriptor tells that from an
  // empty folder.
  if (!listed.is_open()) fail("read", target_, errno);
  if (entries.empty()) return There::EmptyFolder;
  // Comes after the empty case, so even with Refuse an empty folder may be filled.
  if (overwrite_ == Overwrite::Refuse) throw ToolError(exists_message(target_));
  const std::string marker = name_ + "/" + marker_;
  if (fstatat(parent_.fd(), marker.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(there.st_mode)) {
    throw ToolError(quoted(target_) + " is not a folder that this command wrote (it has no " + marker_ +
                    "): it is not replaced");
  }
  return There::OurFolder;
}

void AtomicFolder::write(const std::string& name, std::span<const std::uint8_t> bytes) {
  throw_if_stopped(stop_);
  const std::filesystem::path shown = target_ / name;
  // O_EXCL makes a second write of the same name fail with EEXIST instead of overwriting the
  // first.
  const FileDescriptor file(
      openat(staging_.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
  if (!file.is_open()) fail("write", shown, errno);
  write_all(file.get(), bytes, shown);
  if (fsync(file.get()) != 0) fail("write", shown, errno);
  // The marker goes through here as well, but does not list itself; move_into() adds it to the
  // names.
  if (name != marker_) written_.push_back(name);
}

std::vector<std::string> AtomicFolder::commit() {
  // After writing index.html and app.js the marker holds "index.html\napp.js\n", which
  // listed_names() reads back at the next replacement.
  std::string listing;
  for (const std::string& name : written_) listing += name + "\n";
  write(marker_, {reinterpret_cast<const std::uint8_t*>(listing.data()), listing.size()});
  // Makes the staged entries durable before they move. EINVAL means that the file system cannot
  // sync a folder, which is let pass.
  if (fsync(staging_.get()) != 0 && errno != EINVAL) fail("write", target_, errno);
  const FolderLock held = parent_.lock();
  // The wait for the lock can be long, so a stop is asked about once more; nothing below asks
  // again, and the moves run to their end.
  throw_if_stopped(stop_);
  if (what_is_there() == There::Nothing) {
    const int error = move_without_replacing(parent_.fd(), staging_name_, name_);
    // Something took the name between the look and the move.
    if (error == EEXIST || error == ENOTEMPTY) throw ToolError(exists_message(target_));
    if (error != 0) fail("write", target_, error);
    staging_name_.clear();
    parent_.sync();
    return {};
  }
  // The moves go through this descriptor, so they reach one and the same folder even if its name
  // changes meanwhile.
  const FileDescriptor folder(openat(parent_.fd(), name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.is_open()) fail("write in", target_, errno);
  std::vector<std::string> kept = move_into(folder.get());
  if (fsync(folder.get()) != 0 && errno != EINVAL) fail("write", target_, errno);
  return kept;
}

// The new files go in, each in exchange for the one it replaces (which waits
// in the staging folder and goes with it), the marker last; then the earlier
// site's files that this one has not go into the staging folder too.
std::vector<std::string> AtomicFolder::move_into(int folder_fd) {
  // Read before the moves, because the marker is itself exchanged for the new one.
  const std::vector<std::string> earlier = listed_names(folder_fd, marker_);
  std::vector<std::string> names = written_;
  names.push_back(marker_);
  // Each move, and whether it exchanged (else it went where nothing was, or out of the folder).
  struct Move {
    std::string name;
    bool exchanged;
    bool out;
  };
  std::vector<Move> moves;
  // Undoes the moves newest first, then throws. If a was exchanged, b was new and c fails, b goes
  // back to the staging folder and a is exchanged again, which restores the old a. The error comes
  // as an argument because these renames overwrite errno.
  const auto undo_and_fail = [&](const std::string& name, int error) {
    for (auto move = moves.rbegin(); move != moves.rend(); ++move) {
      const char* name_there = move->name.c_str();
      if (move->out) {
        renameat2(staging_.get(), name_there, folder_fd, name_there, RENAME_NOREPLACE);
      } else if (move->exchanged) {
        renameat2(staging_.get(), name_there, folder_fd, name_there, RENAME_EXCHANGE);
      } else {
        renameat2(folder_fd, name_there, staging_.get(), name_there, RENAME_NOREPLACE);
      }
    }
    if (error == EISDIR) throw ToolError(quoted(target_ / name) + " is a folder in the way; nothing was written");
    fail("write", target_ / name, error);
  };
  for (const std::string& name : names) {
    struct stat there {};
    const bool exists = fstatat(folder_fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    // A folder exchanged into the staging folder would be removed with all it holds.
    if (exists && S_ISDIR(there.st_mode)) undo_and_fail(name, EISDIR);
    // A file that turns up after the look makes RENAME_NOREPLACE fail, so it is not lost.
    const unsigned mode = exists ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (renameat2(staging_.get(), name.c_str(), folder_fd, name.c_str(), mode) != 0) undo_and_fail(name, errno);
    moves.push_back({name, exists, false});
  }
  for (const std::string& name : earlier) {
    struct stat there {};
    // A name in both lists now belongs to the new file and must stay. With index.html and old.css
    // earlier, and index.html and app.js now, only old.css goes out.
    if (is_one_of(names, name) || fstatat(folder_fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(there.st_mode)) {
      continue;
    }
    if (renameat2(folder_fd, name.c_str(), staging_.get(), name.c_str(), RENAME_NOREPLACE) != 0) {
      undo_and_fail(name, errno);
    }
    moves.push_back({name, false, true});
  }
  FileDescriptor listed;
  std::vector<std::string> kept;
  for (const std::string& name : names_in(folder_fd, ".", 0, listed)) {
    // What is left was listed by neither marker, or is a folder, or came in meanwhile.
    if (is_one_of(names, name)) continue;
    struct stat there {};
    const bool folder = fstatat(folder_fd, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(there.st_mode);
    kept.push_back(folder ? name + "/" : name);
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

}  // namespace relief::tool
