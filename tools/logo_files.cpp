// The logo file encodings and their safe writing.
#include "tools/logo_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos/dos_files.h"
#include "tools/tool_support.h"

namespace relief::tool {

std::vector<std::uint8_t> encode_memory_image(std::span<const std::uint8_t> pixels) {
  const auto length = static_cast<std::uint16_t>(pixels.size());
  std::vector<std::uint8_t> image(7 + pixels.size());
  image[0] = 0xFD;
  image[2] = 0xA0;  // saved from A000:0000
  image[5] = static_cast<std::uint8_t>(length & 0xFF);
  image[6] = static_cast<std::uint8_t>(length >> 8);
  std::copy(pixels.begin(), pixels.end(), image.begin() + 7);
  return image;
}

std::array<std::uint8_t, 768> dac_levels_from_colours(std::span<const std::uint8_t, 768> colours) {
  std::array<std::uint8_t, 768> levels{};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    levels[i] = static_cast<std::uint8_t>((colours[i] * 63 + 127) / 255);
  }
  return levels;
}

void write_file_atomically(const std::filesystem::path& folder, const std::string& name,
                           std::span<const std::uint8_t> bytes, bool overwrite) {
  const std::filesystem::path target = folder / name;
  std::error_code ignored;
  if (!overwrite && std::filesystem::exists(target, ignored)) {
    throw ToolError("'" + target.string() + "' exists already (use --force to replace it)");
  }
  std::string temporary = (folder / ("." + name + ".XXXXXX")).string();
  FileDescriptor fd(mkstemp(temporary.data()));
  if (!fd.is_open()) throw ToolError("cannot write in '" + folder.string() + "': " + std::strerror(errno));
  const auto fail = [&](const char* what) {
    const std::string reason = std::strerror(errno);
    fd.close();
    std::remove(temporary.c_str());
    throw ToolError(std::string(what) + " '" + target.string() + "': " + reason);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) fail("cannot write");
    done += static_cast<std::size_t>(wrote);
  }
  if (fchmod(fd.get(), 0644) != 0 || fsync(fd.get()) != 0) fail("cannot write");
  if (!fd.close()) fail("cannot write");
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    throw ToolError("cannot write '" + target.string() + "': " + reason);
  }
}

}  // namespace relief::tool
