// Byte-level file access on POSIX, with DOS's error numbers.
#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

namespace relief {

namespace {

// Maps errno values to the run-time's error codes and serves two kinds of file on top of them:
// numbered slots in files_, and ReadableFile, which reads on through its own descriptor or span.
// An open slot is in one of three states: it holds a descriptor, it points at a vector in the
// memory folder, or it stands for a missing file that reads as empty. open_binary chooses the
// state, read follows it and close clears it. Failures leave as FileError, except that
// ReadableFile::close returns its result and close_all drops the results of its closes.
RunTimeErrorCode open_error(int error, bool missing_file_is_an_error) {
  switch (error) {
    case ENOENT:
      return missing_file_is_an_error ? RunTimeErrorCode::FileNotFound : RunTimeErrorCode::PathNotFound;
    case ENOTDIR: return RunTimeErrorCode::PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY: return RunTimeErrorCode::PermissionDenied;
    case EMFILE:
    case ENFILE: return RunTimeErrorCode::TooManyFiles;
    case ENAMETOOLONG:
    case EINVAL: return RunTimeErrorCode::BadFileName;
    default: return RunTimeErrorCode::PathFileAccessError;
  }
}

// Opening a non-regular file without O_NONBLOCK can wait for ever (a FIFO
// without a writer); to DOS a folder or a device is no file either.
void refuse_all_but_regular_files(const FileDescriptor& fd) {
  struct stat status {};
  // Asks the open descriptor, not the name, so the file tested is the one that will be read even
  // if the name is replaced meanwhile.
  if (fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    throw FileError{RunTimeErrorCode::PathFileAccessError};
  }
}

std::string checked_name(std::string_view name) {
  // A NUL inside the name would end it early at c_str(): "a\0b" would open "a".
  if (name.empty() || name.find('\0') != std::string_view::npos) throw FileError{RunTimeErrorCode::BadFileName};
  return std::string(name);
}

}  // namespace

std::size_t read_fully(int fd, std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    // A read may deliver less than asked, so the loop goes on from `done` until the span is full
    // or a read returns 0, the end of the file.
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError{RunTimeErrorCode::PathFileAccessError};
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t ReadableFile::read(std::span<std::uint8_t> bytes) {
  if (!in_memory_) return read_fully(fd_.get(), bytes);
  const std::size_t count = std::min(bytes.size(), bytes_.size());
  std::copy_n(bytes_.begin(), count, bytes.begin());
  // The shrinking span is the read position: with 10 bytes held, reads of 7 return 7, then 3, then
  // 0.
  bytes_ = bytes_.subspan(count);
  return count;
}

bool ReadableFile::close() {
  // in_memory_ stays set, so a read after closing a memory file finds an empty span and returns 0.
  bytes_ = {};
  return fd_.close();
}

DosFiles::OpenFile& DosFiles::open_file(std::int16_t file_number) {
  // The range is tested before the cast, since a negative number would become a huge index. Slot 0
  // exists in the array but is never handed out.
  if (file_number < 1 || file_number > kHighestFileNumber) throw FileError{RunTimeErrorCode::BadFileNameOrNumber};
  OpenFile& file = files_[static_cast<std::size_t>(file_number)];
  if (!file.is_open()) throw FileError{RunTimeErrorCode::BadFileNameOrNumber};
  return file;
}

void DosFiles::open_binary(std::string_view name, std::int16_t file_number) {
  if (file_number < 1 || file_number > kHighestFileNumber) throw FileError{RunTimeErrorCode::BadFileNameOrNumber};
  OpenFile& file = files_[static_cast<std::size_t>(file_number)];
  if (file.is_open()) throw FileError{RunTimeErrorCode::FileAlreadyOpen};
  // Counted before the disk or the memory folder is touched, so an open refused for want of a slot
  // creates nothing. With 15 files open, the sixteenth fails.
  const auto open_count = std::count_if(files_.begin(), files_.end(), [](const OpenFile& f) { return f.is_open(); });
  if (static_cast<std::size_t>(open_count) >= kMaxOpenFiles) throw FileError{RunTimeErrorCode::TooManyFiles};

  const std::string path = checked_name(name);
  if (memory_folder_ != nullptr) {
    // try_emplace leaves an existing file's bytes alone and adds an empty vector only for a new
    // name. Map entries stay put when others are added, so the slot can keep a pointer.
    file.bytes = &memory_folder_->try_emplace(path).first->second;
    file.position = 0;
    return;
  }
  // Only a missing file comes back as a closed descriptor; other failures throw from here.
  FileDescriptor fd = open_regular_file(directory_fd_, path, false);
  bool missing = !fd.is_open();
  if (missing && creates_missing_files_) {
    // Only ever a new file: O_EXCL|O_NOFOLLOW never creates through a link.
    fd = FileDescriptor(
        openat(directory_fd_, path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
    if (!fd.is_open()) {
      if (errno != EEXIST) throw FileError{open_error(errno, false)};
      // A file that appeared meanwhile is opened as any other; a dangling link stays unusable.
      fd = open_regular_file(directory_fd_, path, false);
      if (!fd.is_open()) throw FileError{RunTimeErrorCode::PathFileAccessError};
    }
    missing = false;
  } else if (missing) {
    // What would stop the intro here (no such folder, a dangling link, a
    // folder this user cannot write in) stops this run too, with the same error.
    if (const std::optional<RunTimeErrorCode> error = creation_error(directory_fd_, path)) throw FileError{*error};
  }
  // The slot is filled after the last step that can throw, so a failed open leaves it closed and
  // its number free for another try.
  file.fd = std::move(fd);
  file.missing_read_as_empty = missing;
  file.position = 0;
}

void DosFiles::read_from_memory(OpenFile& file, std::span<std::uint8_t> bytes) {
  const std::vector<std::uint8_t>& data = *file.bytes;
  // Clamping keeps `start` within the data, as the unsigned subtraction below would otherwise
  // wrap. With 100 bytes, position 90 and 16 asked for, 10 are copied, 6 become zero and the
  // position ends at 100.
  const auto start = static_cast<std::size_t>(std::min<std::int64_t>(file.position, std::ssize(data)));
  const std::size_t count = std::min(bytes.size(), data.size() - start);
  std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(start), count, bytes.begin());
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(count), bytes.end(), std::uint8_t{0});
  file.position += static_cast<std::int64_t>(count);
}

void DosFiles::read(std::int16_t file_number, std::span<std::uint8_t> whole) {
  std::span<std::uint8_t> bytes = whole;
  OpenFile& file = open_file(file_number);
  if (file.bytes != nullptr) {
    read_from_memory(file, whole);
    return;
  }
  std::size_t done = 0;
  // An empty span skips the loop, so the fill at the end turns the caller's whole buffer to zeros.
  if (file.missing_read_as_empty) bytes = bytes.first(0);
  while (done < bytes.size()) {
    // pread takes the slot's own position, which moves on after each partial read, so a retry
    // after EINTR resumes at the right byte.
    const ssize_t got = pread(file.fd.get(), bytes.data() + done, bytes.size() - done, file.position);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError{RunTimeErrorCode::PathFileAccessError};
    }
    done += static_cast<std::size_t>(got);
    file.position += got;
  }
  std::fill(whole.begin() + static_cast<std::ptrdiff_t>(done), whole.end(), std::uint8_t{0});
}

void DosFiles::close(std::int16_t file_number) {
  if (file_number < 1 || file_number > kHighestFileNumber) throw FileError{RunTimeErrorCode::BadFileNameOrNumber};
  OpenFile& file = files_[static_cast<std::size_t>(file_number)];
  // Both other open states are cleared before the descriptor's close is judged, so they are gone
  // even when this throws. The position is left for open_binary to reset.
  file.bytes = nullptr;
  file.missing_read_as_empty = false;
  if (!file.fd.close()) throw FileError{RunTimeErrorCode::PathFileAccessError};
}

void DosFiles::close_all() {
  for (OpenFile& file : files_) {
    // The result is ignored so that one failing close does not keep the remaining slots open.
    file.fd.close();
    file.bytes = nullptr;
    file.missing_read_as_empty = false;
  }
}

ReadableFile DosFiles::open_for_reading(std::string_view name) const {
  const std::string path = checked_name(name);
  if (memory_folder_ != nullptr) {
    const auto found = memory_folder_->find(path);
    // Goes through open_error so that a name missing from memory raises the same code as one
    // missing on disk.
    if (found == memory_folder_->end()) throw FileError{open_error(ENOENT, true)};
    // The reader views the folder's bytes without copying them, so the entry must stay unchanged
    // while it is in use.
    return ReadableFile(std::span<const std::uint8_t>(found->second));
  }
  return ReadableFile(open_regular_file(directory_fd_, path, true));
}

FileDescriptor open_regular_file(int directory_fd, std::string_view name, bool missing_is_an_error) {
  const std::string path = checked_name(name);
  FileDescriptor fd(openat(directory_fd, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!fd.is_open()) {
    // ENOENT also covers a missing folder and a dangling link; open_binary tells these apart
    // later, by trying to create the file or through creation_error.
    if (errno == ENOENT && !missing_is_an_error) return fd;
    throw FileError{open_error(errno, missing_is_an_error)};
  }
  refuse_all_but_regular_files(fd);
  return fd;
}

std::optional<RunTimeErrorCode> creation_error(int directory_fd, std::string_view name) {
  const std::string path = checked_name(name);
  const std::size_t slash = path.find_last_of('/');
  // The slash is kept so that "/a" gives "/" and not an empty name; "b/a" gives "b/", and a bare
  // name gives ".".
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  struct stat status {};
  if (fstatat(directory_fd, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    // Something is there that does not open as a file: a dangling link.
    return RunTimeErrorCode::PathFileAccessError;
  }
  // Links are followed here, unlike above, because a link to a folder serves as a folder when a
  // file is created in it.
  if (fstatat(directory_fd, folder.c_str(), &status, 0) != 0 || !S_ISDIR(status.st_mode)) {
    return RunTimeErrorCode::PathNotFound;
  }
  // A new entry needs write and search permission on the folder. AT_EACCESS tests the effective
  // user, as a real open would.
  if (faccessat(directory_fd, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return open_error(errno, false);
  return std::nullopt;
}

}  // namespace relief
