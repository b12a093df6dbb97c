// Frames staged in a folder of their own, moved in once all are there.
#include "tools/output/frame_sequence.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "tools/base/tool_errors.h"
#include "tools/output/file_steps.h"
#include "tools/output/unique_temporary.h"

namespace relief::tool {

using namespace file_steps;

AtomicFrameSequence::AtomicFrameSequence(std::function<std::string(std::uint64_t)> name_for, Overwrite overwrite)
    : name_for_(std::move(name_for)), overwrite_(overwrite) {
  const std::filesystem::path first = name_for_(1);
  const std::filesystem::path folder = folder_of(first);
  if (folder != folder_of(name_for_(2))) {
    throw ToolError("the frame number must be in the file name, not in a folder's: " + quoted(first));
  }
  made_folders_.emplace(folder);
  folder_ = std::make_unique<OutputFolder>(folder);
  const std::string name = first.filename().string();
  if (overwrite_ == Overwrite::Refuse && exists_in(folder_->fd(), name)) throw ToolError(exists_message(first));
  staging_name_ = make_unique_temporary("", folder, [this](const std::string& temporary) {
    return mkdirat(folder_->fd(), temporary.c_str(), 0777) == 0 ? 0 : errno;
  });
}

AtomicFrameSequence::~AtomicFrameSequence() {
  // The folders made for the frames go again (after the folder is closed) unless the frames are in.
  if (!staging_name_.empty()) remove_tree(folder_->fd(), staging_name_);
}

std::filesystem::path AtomicFrameSequence::target_name(std::uint64_t number) const {
  return std::filesystem::path(name_for_(number)).filename();
}

void AtomicFrameSequence::write_frame(std::uint64_t number,
                                      const std::function<void(const std::filesystem::path&)>& writer) {
  const std::filesystem::path staged = staged_path(number);
  write_naming_target([&] { writer(staged); },
                      {{staged, name_for_(number)}, {staged.parent_path(), folder_->path()}});
}

std::filesystem::path AtomicFrameSequence::staged_path(std::uint64_t number) const {
  return folder_->path() / staging_name_ / target_name(number);
}

void AtomicFrameSequence::commit(std::uint64_t count) {
  // Each frame is made durable before any is moved in.
  for (std::uint64_t number = 1; number <= count; ++number) {
    const FileDescriptor fd(open(staged_path(number).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.is_open() || fsync(fd.get()) != 0) fail("write", name_for_(number), errno);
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
  made_folders_->keep();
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
