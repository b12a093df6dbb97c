// The run-time's numbered byte-level files, opened in one directory.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/interfaces/run_time_services.h"
#include "platform/posix/file_descriptor.h"

namespace relief {

// A failing file call: the error the run-time raises for it.
struct FileError {
  RunTimeErrorCode code;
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

  // With `creates_missing_files`, a byte-level open of a missing file creates
  // it empty; without, the file reads as empty and the folder is left as it
  // is, and an open that could not create it fails as the creation would.
  DosFiles(int directory_fd, bool creates_missing_files)
      : directory_fd_(directory_fd), creates_missing_files_(creates_missing_files) {}
  // A name opened that the folder lacks is added to it, empty, as on disk.
  explicit DosFiles(MemoryFolder& folder) : memory_folder_(&folder) {}

  // An existing regular file (links to one included) is only ever read, so it
  // is opened read-only, which is all a read-write open with its read-only
  // fall-back could give. A missing one is created empty as a new file in the
  // folder, never through a link. Throws FileError.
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
    bool missing_read_as_empty = false;
    std::int64_t position = 0;

    bool is_open() const { return fd.is_open() || bytes != nullptr || missing_read_as_empty; }
  };
  OpenFile& open_file(std::int16_t file_number);
  void read_from_memory(OpenFile& file, std::span<std::uint8_t> bytes);

  int directory_fd_ = -1;
  bool creates_missing_files_ = true;
  MemoryFolder* memory_folder_ = nullptr;
  std::array<OpenFile, kHighestFileNumber + 1> files_{};
};

// An existing file in `directory_fd`, opened read-only without waiting (a FIFO
// or a device could block the open for ever) and kept only when it is a
// regular file: anything else is a "Path/File access error". A closed
// descriptor when it does not exist and `missing_is_an_error` is false.
// Throws FileError.
FileDescriptor open_regular_file(int directory_fd, std::string_view name, bool missing_is_an_error);

// The error a byte-level open that creates a missing `name` would meet, or
// nothing when it would succeed; creates nothing.
std::optional<RunTimeErrorCode> creation_error(int directory_fd, std::string_view name);

// Reads up to bytes.size() bytes, retrying short reads; returns how many came.
// Throws FileError on a device error.
std::size_t read_fully(int fd, std::span<std::uint8_t> bytes);

}  // namespace relief
