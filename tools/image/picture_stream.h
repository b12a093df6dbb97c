// A picture file read once from its start, never rewound, so that standard
// input and pipes read as files do: the bytes taken to tell its format come
// first from what has been read, then the rest from the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace relief::tool {

// How messages name the picture: "'logo.gif'", or "standard input" for "-".
std::string picture_name(const std::filesystem::path& path);

class PictureStream {
 public:
  // Opens `path` without blocking ("-", or a name for standard input such as
  // /dev/stdin, is standard input) and takes the first `head_size` bytes.
  // Throws ToolError for what is not a regular file (a FIFO, a device, a
  // folder) and for a terminal as standard input.
  PictureStream(const std::filesystem::path& path, std::size_t head_size);
  ~PictureStream();
  PictureStream(const PictureStream&) = delete;
  PictureStream& operator=(const PictureStream&) = delete;

  // The bytes at the start, fewer than asked when the file is shorter.
  const std::vector<std::uint8_t>& head() const { return head_; }
  const std::string& name() const { return name_; }
  const std::filesystem::path& path() const { return path_; }

  // Up to `most` bytes from where the reader stands, the head's first; 0 at
  // the end. Throws ToolError on a read error.
  std::size_t read(void* into, std::size_t most);
  // The rest of the file, refused past `most` bytes.
  std::vector<std::uint8_t> read_all(std::size_t most);

 private:
  std::size_t read_file(std::uint8_t* into, std::size_t most);

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  bool owned_ = false;
  std::string name_;
  std::vector<std::uint8_t> head_;
  std::size_t head_read_ = 0;
};

}  // namespace relief::tool
