// The run-time's numbered byte-level files, opened in one directory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/interfaces/run_time_services.h"

namespace relief {

// A failing file call: the error the run-time raises for it.
struct FileError {
  RunTimeErrorCode code;
};

// An owned POSIX file descriptor.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  int release();
  // Closes now and tells whether the close succeeded.
  bool close();

 private:
  int fd_ = -1;
};

// Files held in memory by name: the current directory of a host without a
// file system of its own (a page), filled before power-on.
using MemoryFolder = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;

// A file opened for reading only, from a directory or from memory.
class ReadableFile {
 public:
  ReadableFile() = default;
  explicit ReadableFile(FileDescriptor fd) : fd_(std::move(fd)) {}
  explicit ReadableFile(std::span<const std::uint8_t> bytes) : bytes_(bytes), in_memory_(true) {}

  // Reads on from the last read, as read_fully does.
  std::size_t read(std::span<std::uint8_t> bytes);
  // Closes now and tells whether the close succeeded.
  bool close();

 private:
  FileDescriptor fd_;
  std::span<const std::uint8_t> bytes_;
  bool in_memory_ = false;
};

// Files named relative to one directory (the run's "current directory"),
// which the caller keeps open while this lives, or held in a MemoryFolder.
class DosFiles {
 public:
  static constexpr std::int16_t kHighestFileNumber = 255;
  static constexpr std::size_t kMaxOpenFiles = 15;

  explicit DosFiles(int directory_fd) : directory_fd_(directory_fd) {}
  // A name opened that the folder lacks is added to it, empty, as on disk.
  explicit DosFiles(MemoryFolder& folder) : memory_folder_(&folder) {}

  // Read-write, created empty when missing, read-only when writing is refused.
  // Throws FileError.
  void open_binary(std::string_view name, std::int16_t file_number);
  // Reads into `bytes` from the file's position; what lies past the end reads as 0.
  void read(std::int16_t file_number, std::span<std::uint8_t> bytes);
  void close(std::int16_t file_number);
  void close_all();

  // For the memory-image loader: a file opened for reading only.
  ReadableFile open_for_reading(std::string_view name) const;

 private:
  struct OpenFile {
    FileDescriptor fd;
    const std::vector<std::uint8_t>* bytes = nullptr;  // the file, when held in memory
    std::int64_t position = 0;

    bool is_open() const { return fd.is_open() || bytes != nullptr; }
  };
  OpenFile& open_file(std::int16_t file_number);
  void read_from_memory(OpenFile& file, std::span<std::uint8_t> bytes);

  int directory_fd_ = -1;
  MemoryFolder* memory_folder_ = nullptr;
  std::array<OpenFile, kHighestFileNumber + 1> files_{};
};

// Reads up to bytes.size() bytes, retrying short reads; returns how many came.
// Throws FileError on a device error.
std::size_t read_fully(int fd, std::span<std::uint8_t> bytes);

}  // namespace relief
