// Temporary files renamed into place.
#include "tools/record/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/tool_support.h"

namespace relief::tool {

namespace {

// Creates a uniquely named temporary file in the target's own folder, so the final rename stays in
// one directory. A bare name has no parent path and uses the current folder. Until commit
// succeeds, the destructor removes the temporary file.
std::filesystem::path folder_of(const std::filesystem::path& target) {
  return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

}  // namespace

PendingFile::PendingFile(std::filesystem::path target) : target_(std::move(target)) {
  if (!target_.has_filename()) throw ToolError("'" + target_.string() + "' names a folder, not a file");
  std::string name = (folder_of(target_) / ("." + target_.filename().string() + ".XXXXXX")).string();
  fd_ = FileDescriptor(mkostemp(name.data(), O_CLOEXEC));
  if (!fd_.is_open()) {
    throw ToolError("cannot write in '" + folder_of(target_).string() + "': " + std::strerror(errno));
  }
  temporary_ = name;
}

PendingFile::~PendingFile() {
  if (!committed_) std::remove(temporary_.c_str());
}

void PendingFile::close_descriptor() { fd_.close(); }

void PendingFile::commit() {
  const auto fail = [this] { throw ToolError("cannot write '" + target_.string() + "': " + std::strerror(errno)); };
  // The descriptor may already be closed through close_descriptor. A failing close can be the
  // first report of a lost write, so it prevents the rename.
  if (fd_.is_open() && !fd_.close()) fail();
  // mkostemp gives access to the owner alone; widening it before the rename keeps the target from
  // appearing with that mode.
  if (chmod(temporary_.c_str(), 0644) != 0) fail();
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) fail();
  committed_ = true;
}

}  // namespace relief::tool
