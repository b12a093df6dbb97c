// Writing the logo pair safely.
#include "tools/logo/logo_files.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "platform/dos/logo_pair.h"
#include "tools/base/tool_errors.h"
#include "tools/output/atomic_file.h"

namespace relief::tool {

// Guards the output folder and hands the pair to the atomic writer. require_folder insists on an
// existing folder, while refuse_what_is_no_folder lets a missing one pass, because the write can
// make it. Both ask for the status through an error code, so a failed query comes back as a status
// and not as a filesystem_error.
FileDescriptor open_logo_directory(const std::string& path) {
  // O_PATH gives a handle on the folder without needing read permission on it, and O_DIRECTORY
  // makes the open fail on anything else.
  FileDescriptor fd(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.is_open()) throw ToolError("cannot open folder '" + path + "': " + std::strerror(errno));
  return fd;
}

void require_folder(const std::filesystem::path& folder) {
  std::error_code error;
  const auto status = std::filesystem::status(folder, error);
  if (!std::filesystem::exists(status)) throw ToolError("output folder " + quoted(folder) + " does not exist");
  if (!std::filesystem::is_directory(status)) throw ToolError(quoted(folder) + " is not a folder");
}

void refuse_what_is_no_folder(const std::filesystem::path& folder) {
  std::error_code error;
  const auto status = std::filesystem::status(folder, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
    throw ToolError(quoted(folder) + " is not a folder");
}

void refuse_existing(const std::filesystem::path& folder, std::span<const std::string> names, Overwrite overwrite) {
  // Goes through the names in the order given, so the first one refused ends the loop with its
  // error.
  for (const std::string& name : names) refuse_existing_output(folder / name, overwrite);
}

void write_logo_files(const std::filesystem::path& folder, std::span<const std::uint8_t> pixels,
                      std::span<const std::uint8_t, kDacLevels> levels, Overwrite overwrite) {
  const LogoPairBytes pair = logo_pair_bytes(pixels, levels);
  const FileToWrite files[] = {{std::string(kPictureFileName), pair.picture},
                               {std::string(kPaletteFileName), pair.palette}};
  write_files_atomically(folder, files, overwrite);
}

}  // namespace relief::tool
