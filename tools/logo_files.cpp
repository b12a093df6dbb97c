// The logo file encodings and their safe writing.
#include "tools/logo_files.h"


#include <algorithm>

#include "tools/output/atomic_file.h"
#include "tools/tool_support.h"

namespace relief::tool {

namespace {

// Encodes the logo's pixels and colours in the forms the intro reads, and stores both files
// together. write_logo_files builds the memory image, checks the folder and then passes the pair
// on in one call, so a missing folder is reported before anything is written. The checks for the
// folder and for existing files can also be called on their own, ahead of longer work.
std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace

// The length field has 16 bits, so at most 65,535 pixels can be described. 64,000 is FA00h, stored
// low byte first as 00h FAh.
std::vector<std::uint8_t> encode_memory_image(std::span<const std::uint8_t> pixels) {
  const auto length = static_cast<std::uint16_t>(pixels.size());
  std::vector<std::uint8_t> image(7 + pixels.size());
  // Bytes 1, 3 and 4 keep the vector's zeros: the segment's low byte and the offset.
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
    levels[i] = dac_level(colours[i]);
  }
  return levels;
}

void require_folder(const std::filesystem::path& folder) {
  std::error_code error;
  // With an error code the call does not throw, so a failure surfaces below as a ToolError.
  const auto status = std::filesystem::status(folder, error);
  if (!std::filesystem::exists(status)) throw ToolError("output folder " + quoted(folder) + " does not exist");
  if (!std::filesystem::is_directory(status)) throw ToolError(quoted(folder) + " is not a folder");
}

void refuse_existing(const std::filesystem::path& folder, std::span<const std::string> names) {
  for (const std::string& name : names) {
    std::error_code ignored;
    // The link itself is examined, so a link that leads nowhere also counts as existing.
    if (std::filesystem::exists(std::filesystem::symlink_status(folder / name, ignored))) {
      throw ToolError(quoted(folder / name) + " exists already (use --force to replace it)");
    }
  }
}

void write_logo_files(const std::filesystem::path& folder, std::span<const std::uint8_t> pixels,
                      std::span<const std::uint8_t, 768> levels, bool overwrite) {
  const std::vector<std::uint8_t> image = encode_memory_image(pixels);
  require_folder(folder);
  const FileToWrite files[] = {{"logo.bin", image}, {"logo.pal", levels}};
  write_files_atomically(folder, files, overwrite ? Overwrite::Replace : Overwrite::Refuse);
}

}  // namespace relief::tool
