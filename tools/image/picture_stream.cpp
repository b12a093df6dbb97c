// Opening a picture without blocking, and reading it as a stream.
#include "tools/image/picture_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tools/base/tool_errors.h"

namespace relief::tool {

namespace {

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Inode numbers repeat between file systems, so the device number has to match as well.
bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Standard input as it stands: a pipe or a file that the shell gave, never a
// terminal (the user would be left typing a picture).
std::FILE* standard_input() {
  if (isatty(STDIN_FILENO)) {
    throw ToolError("standard input is a terminal: pipe a picture in, as in relief-tool convert - < logo.png");
  }
  return stdin;
}

}  // namespace

std::string picture_name(const std::filesystem::path& path) {
  return path == "-" ? std::string("standard input") : "'" + path.string() + "'";
}

PictureStream::PictureStream(const std::filesystem::path& path, std::size_t head_size)
    : path_(path), name_(picture_name(path)) {
  if (path == "-") {
    file_ = standard_input();
  } else {
    // Without O_NONBLOCK, opening a FIFO waits for a writer, maybe for ever.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw ToolError("cannot open " + name_ + ": " + std::strerror(errno));
    struct stat status {};
    struct stat input {};
    if (fstat(fd, &status) != 0) {
      // close may change errno, so the reason is kept first.
      const int error = errno;
      close(fd);
      throw ToolError("cannot read " + name_ + ": " + std::strerror(error));
    }
    if (!S_ISREG(status.st_mode)) {
      // status already holds what the comparison needs, so the descriptor can go; standard input
      // is then read through stdin itself, and owned_ stays false.
      close(fd);
      // /dev/stdin and its like name standard input, which is read as a stream.
      if (fstat(STDIN_FILENO, &input) == 0 && same_file(status, input)) {
        file_ = standard_input();
      } else {
        throw ToolError(name_ + " is " + kind_of(status.st_mode) +
                        ", not a picture file; give a file, or - to read standard input");
      }
    } else {
      // fdopen takes the descriptor over when it succeeds, and the fclose in the destructor then
      // closes both; when it fails, the descriptor still has to be closed here.
      file_ = fdopen(fd, "rb");
      if (file_ == nullptr) {
        const int error = errno;
        close(fd);
        throw ToolError("cannot read " + name_ + ": " + std::strerror(error));
      }
      owned_ = true;
    }
  }
  head_.resize(head_size);
  // Goes to read_file, since read would serve the head from itself. The second resize trims the
  // buffer to what came, so a 10-byte file leaves a head of 10.
  head_.resize(read_file(head_.data(), head_.size()));
}

PictureStream::~PictureStream() {
  if (owned_) std::fclose(file_);
}

// With a head of 24 bytes, a first read of 8 comes from the head alone; a read of 25 then takes
// the head's last 16 and 9 from the file.
std::size_t PictureStream::read(void* into, std::size_t most) {
  auto* bytes = static_cast<std::uint8_t*>(into);
  const std::size_t from_head = std::min(most, head_.size() - head_read_);
  std::copy_n(head_.begin() + static_cast<std::ptrdiff_t>(head_read_), from_head, bytes);
  head_read_ += from_head;
  return from_head + read_file(bytes + from_head, most - from_head);
}

std::size_t PictureStream::read_file(std::uint8_t* into, std::size_t most) {
  std::size_t got = 0;
  while (got < most) {
    const std::size_t more = std::fread(into + got, 1, most - got, file_);
    if (more == 0) break;
    got += more;
  }
  // fread gives 0 both at the end of the file and on an error; ferror tells them apart.
  if (std::ferror(file_)) throw ToolError("cannot read " + name_ + ": " + std::strerror(errno));
  return got;
}

std::vector<std::uint8_t> PictureStream::read_all(std::size_t most) {
  std::vector<std::uint8_t> bytes;
  std::size_t got = 0;
  do {
    // The buffer starts at 64 KB and doubles, up to one byte more than the limit. That extra byte
    // shows a file to be too large, while a file of exactly the limit leaves it unfilled and ends
    // the loop. 150,000 bytes take buffers of 65,536, 131,072 and 262,144.
    bytes.resize(std::min(most + 1, std::max<std::size_t>(64 * 1024, got * 2)));
    got += read(bytes.data() + got, bytes.size() - got);
    if (got > most) {
      throw ToolError(name_ + " is larger than the " + std::to_string(most >> 20) + " MB the converter reads");
    }
  } while (got == bytes.size());
  bytes.resize(got);
  return bytes;
}

}  // namespace relief::tool
