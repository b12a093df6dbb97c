// The logo file encodings and their safe writing.
#include "tools/logo_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/dos/dos_files.h"
#include "platform/dos/memory_image.h"
#include "tools/tool_support.h"

namespace relief::tool {

namespace {

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A complete file under a temporary name beside its target; removed unless moved into place.
class StagedFile {
 public:
  StagedFile(const std::filesystem::path& folder, const FileToWrite& file)
      : target_(folder / file.name), temporary_((folder / ("." + file.name + ".XXXXXX")).string()) {
    FileDescriptor fd(mkstemp(temporary_.data()));
    if (!fd.is_open()) {
      temporary_.clear();
      throw ToolError("cannot write in " + quoted(folder) + ": " + std::strerror(errno));
    }
    std::size_t done = 0;
    while (done < file.bytes.size()) {
      const ssize_t wrote = ::write(fd.get(), file.bytes.data() + done, file.bytes.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) fail(wrote < 0 ? errno : ENOSPC);
      done += static_cast<std::size_t>(wrote);
    }
    if (fchmod(fd.get(), 0644) != 0 || fsync(fd.get()) != 0) fail(errno);
    if (!fd.close()) fail(errno);
  }
  ~StagedFile() {
    if (!temporary_.empty()) std::remove(temporary_.c_str());
  }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  const std::filesystem::path& target() const { return target_; }

  // Moves the file into place; without `overwrite`, never replaces a file that
  // appeared since the targets were checked.
  void commit(bool overwrite) {
    const unsigned flags = overwrite ? 0 : RENAME_NOREPLACE;
    int result = renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), flags);
    // Some file systems cannot promise "no replace"; the targets were checked just before.
    if (result != 0 && errno == EINVAL && flags != 0) result = std::rename(temporary_.c_str(), target_.c_str());
    if (result != 0) {
      if (errno == EEXIST) throw ToolError(quoted(target_) + " exists already (use --force to replace it)");
      fail(errno);
    }
    temporary_.clear();
  }

 private:
  [[noreturn]] void fail(int error) const {
    throw ToolError("cannot write " + quoted(target_) + ": " + std::strerror(error));
  }

  std::filesystem::path target_;
  std::string temporary_;
};

}  // namespace

DacLevels dac_levels_from_colours(std::span<const std::uint8_t, kPaletteBytes> colours) {
  DacLevels levels{};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    levels[i] = dac_level(colours[i]);
  }
  return levels;
}

void require_folder(const std::filesystem::path& folder) {
  std::error_code error;
  const auto status = std::filesystem::status(folder, error);
  if (!std::filesystem::exists(status)) throw ToolError("output folder " + quoted(folder) + " does not exist");
  if (!std::filesystem::is_directory(status)) throw ToolError(quoted(folder) + " is not a folder");
}

void refuse_existing(const std::filesystem::path& folder, std::span<const std::string> names) {
  for (const std::string& name : names) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(folder / name, ignored))) {
      throw ToolError(quoted(folder / name) + " exists already (use --force to replace it)");
    }
  }
}

void write_files_atomically(const std::filesystem::path& folder, std::span<const FileToWrite> files, bool overwrite) {
  require_folder(folder);
  std::vector<std::string> names;
  for (const FileToWrite& file : files) names.push_back(file.name);
  if (!overwrite) refuse_existing(folder, names);

  std::vector<std::unique_ptr<StagedFile>> staged;
  for (const FileToWrite& file : files) staged.push_back(std::make_unique<StagedFile>(folder, file));
  std::vector<bool> existed;
  for (const auto& file : staged) {
    std::error_code ignored;
    existed.push_back(std::filesystem::exists(std::filesystem::symlink_status(file->target(), ignored)));
  }
  std::size_t committed = 0;
  try {
    for (; committed < staged.size(); ++committed) staged[committed]->commit(overwrite);
  } catch (const ToolError& error) {
    // Files new in the folder are taken back out; replaced ones cannot come back.
    std::string replaced;
    for (std::size_t i = 0; i < committed; ++i) {
      if (!existed[i]) {
        std::remove(staged[i]->target().c_str());
      } else {
        replaced += (replaced.empty() ? "" : ", ") + quoted(staged[i]->target());
      }
    }
    if (replaced.empty()) throw;
    throw ToolError(std::string(error.what()) + " (already replaced: " + replaced + ")");
  }
}

void write_file_atomically(const std::filesystem::path& folder, const std::string& name,
                           std::span<const std::uint8_t> bytes, bool overwrite) {
  const FileToWrite file{name, bytes};
  write_files_atomically(folder, std::span(&file, 1), overwrite);
}

void write_logo_files(const std::filesystem::path& folder, std::span<const std::uint8_t> pixels,
                      std::span<const std::uint8_t, kDacLevels> levels, bool overwrite) {
  // Saved from A000:0000, the screen, as a program that saved its picture would have it.
  const std::vector<std::uint8_t> image = encode_memory_image(0xA000, 0, pixels);
  const FileToWrite files[] = {{"logo.bin", image}, {"logo.pal", levels}};
  write_files_atomically(folder, files, overwrite);
}

}  // namespace relief::tool
