// The fuzzers' scratch folder.
#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace relief::fuzz {

ScratchFolder::ScratchFolder() {
  std::string name = (std::filesystem::temp_directory_path() / "relief-fuzz-XXXXXX").string();
  // mkdtemp writes the unique name over the X's in place, so it needs a writable buffer, and path_
  // is set only afterwards.
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = name;
  fd_ = FileDescriptor(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd_.is_open()) throw std::runtime_error("cannot open the scratch folder");
}

ScratchFolder::~ScratchFolder() {
  // With an error code remove_all reports failure without a filesystem exception, which must not
  // leave a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::put(const char* name, std::span<const std::uint8_t> bytes) const {
  // O_TRUNC empties an earlier file, so a short input keeps no tail of a longer one.
  const FileDescriptor file(openat(fd_.get(), name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file.is_open()) throw std::runtime_error("cannot write the scratch file");
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so the loop goes on from done. Empty input skips it
    // and leaves an empty file.
    const ssize_t wrote = write(file.get(), bytes.data() + done, bytes.size() - done);
    if (wrote <= 0) throw std::runtime_error("cannot write the scratch file");
    done += static_cast<std::size_t>(wrote);
  }
}

// The result is ignored, so a missing name passes silently.
void ScratchFolder::remove(const char* name) const { unlinkat(fd_.get(), name, 0); }

const ScratchFolder& scratch_folder() {
  static const ScratchFolder folder;
  return folder;
}

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "finding: %s\n", what);
  std::abort();
}

}  // namespace relief::fuzz
