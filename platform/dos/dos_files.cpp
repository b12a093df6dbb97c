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

bool writing_refused(int error) {
  return error == EACCES || error == EPERM || error == EROFS || error == ETXTBSY || error == EISDIR;
}

// A directory opens read-only on POSIX; to DOS it is no file at all.
void refuse_directory(const FileDescriptor& fd) {
  struct stat status {};
  if (fstat(fd.get(), &status) != 0 || S_ISDIR(status.st_mode)) {
    throw FileError{RunTimeErrorCode::PathFileAccessError};
  }
}

std::string checked_name(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) throw FileError{RunTimeErrorCode::BadFileName};
  return std::string(name);
}

}  // namespace

FileDescriptor::~FileDescriptor() { close(); }

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

int FileDescriptor::release() { return std::exchange(fd_, -1); }

bool FileDescriptor::close() {
  if (fd_ < 0) return true;
  return ::close(release()) == 0;
}

std::size_t read_fully(int fd, std::span<std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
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
  bytes_ = bytes_.subspan(count);
  return count;
}

bool ReadableFile::close() {
  bytes_ = {};
  return fd_.close();
}

DosFiles::OpenFile& DosFiles::open_file(std::int16_t file_number) {
  if (file_number < 1 || file_number > kHighestFileNumber) throw FileError{RunTimeErrorCode::BadFileNameOrNumber};
  OpenFile& file = files_[static_cast<std::size_t>(file_number)];
  if (!file.is_open()) throw FileError{RunTimeErrorCode::BadFileNameOrNumber};
  return file;
}

void DosFiles::open_binary(std::string_view name, std::int16_t file_number) {
  if (file_number < 1 || file_number > kHighestFileNumber) throw FileError{RunTimeErrorCode::BadFileNameOrNumber};
  OpenFile& file = files_[static_cast<std::size_t>(file_number)];
  if (file.is_open()) throw FileError{RunTimeErrorCode::FileAlreadyOpen};
  const auto open_count = std::count_if(files_.begin(), files_.end(), [](const OpenFile& f) { return f.is_open(); });
  if (static_cast<std::size_t>(open_count) >= kMaxOpenFiles) throw FileError{RunTimeErrorCode::TooManyFiles};

  const std::string path = checked_name(name);
  if (memory_folder_ != nullptr) {
    file.bytes = &memory_folder_->try_emplace(path).first->second;
    file.position = 0;
    return;
  }
  // O_CREAT without O_TRUNC: a missing file appears empty, an existing one is left as it is.
  FileDescriptor fd(openat(directory_fd_, path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (!fd.is_open()) {
    const int first_error = errno;
    if (!writing_refused(first_error)) throw FileError{open_error(first_error, false)};
    fd = FileDescriptor(openat(directory_fd_, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.is_open()) throw FileError{open_error(errno == ENOENT ? first_error : errno, false)};
  }
  refuse_directory(fd);
  file.fd = std::move(fd);
  file.position = 0;
}

void DosFiles::read_from_memory(OpenFile& file, std::span<std::uint8_t> bytes) {
  const std::vector<std::uint8_t>& data = *file.bytes;
  const auto start = static_cast<std::size_t>(std::min<std::int64_t>(file.position, std::ssize(data)));
  const std::size_t count = std::min(bytes.size(), data.size() - start);
  std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(start), count, bytes.begin());
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(count), bytes.end(), std::uint8_t{0});
  file.position += static_cast<std::int64_t>(count);
}

void DosFiles::read(std::int16_t file_number, std::span<std::uint8_t> bytes) {
  OpenFile& file = open_file(file_number);
  if (file.bytes != nullptr) {
    read_from_memory(file, bytes);
    return;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = pread(file.fd.get(), bytes.data() + done, bytes.size() - done, file.position);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError{RunTimeErrorCode::PathFileAccessError};
    }
    done += static_cast<std::size_t>(got);
    file.position += got;
  }
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(done), bytes.end(), std::uint8_t{0});
}

void DosFiles::close(std::int16_t file_number) {
  if (file_number < 1 || file_number > kHighestFileNumber) throw FileError{RunTimeErrorCode::BadFileNameOrNumber};
  OpenFile& file = files_[static_cast<std::size_t>(file_number)];
  file.bytes = nullptr;
  if (!file.fd.close()) throw FileError{RunTimeErrorCode::PathFileAccessError};
}

void DosFiles::close_all() {
  for (OpenFile& file : files_) {
    file.bytes = nullptr;
    file.fd.close();
  }
}

ReadableFile DosFiles::open_for_reading(std::string_view name) const {
  const std::string path = checked_name(name);
  if (memory_folder_ != nullptr) {
    const auto found = memory_folder_->find(path);
    if (found == memory_folder_->end()) throw FileError{open_error(ENOENT, true)};
    return ReadableFile(std::span<const std::uint8_t>(found->second));
  }
  FileDescriptor fd(openat(directory_fd_, path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.is_open()) throw FileError{open_error(errno, true)};
  refuse_directory(fd);
  return ReadableFile(std::move(fd));
}

}  // namespace relief
