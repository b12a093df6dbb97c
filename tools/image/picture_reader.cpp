// Telling the picture formats apart, and the size limit they share.
#include "tools/image/picture_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "tools/base/tool_errors.h"

namespace relief::tool {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::array<std::uint8_t, 3> kJpegStart = {0xFF, 0xD8, 0xFF};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

template <std::size_t N>
bool starts_with(const std::array<std::uint8_t, 8>& head, std::size_t got, const std::array<std::uint8_t, N>& magic) {
  return got >= N && std::equal(magic.begin(), magic.end(), head.begin());
}

}  // namespace

void check_picture_size(const std::filesystem::path& path, std::uint64_t width, std::uint64_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 || height == 0) throw ToolError("'" + path.string() + "' is an empty picture (" + size + ")");
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
    throw ToolError("'" + path.string() + "' declares " + size + " pixels, more than the converter takes (" +
                    std::to_string(kMaxPictureSide) + " a side, " + std::to_string(kMaxPicturePixels / 1'000'000) +
                    " million in all)");
  }
}

void check_held_size(const std::filesystem::path& path, std::uint64_t width, std::uint64_t height) {
  if (width * height <= kMaxHeldPixels) return;
  throw ToolError("'" + path.string() + "' would be " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels decoded, more than the converter holds (" + std::to_string(kMaxHeldPixels / 1'000'000) +
                  " million)");
}

Picture read_picture(const std::filesystem::path& path, const LeastScale& least_scale) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw ToolError("cannot open '" + path.string() + "': " + std::strerror(errno));
  std::array<std::uint8_t, 8> head{};
  const std::size_t got = std::fread(head.data(), 1, head.size(), file.get());
  if (std::ferror(file.get())) throw ToolError("cannot read '" + path.string() + "': " + std::strerror(errno));
  std::rewind(file.get());
  if (starts_with(head, got, kPngSignature)) return read_png_picture(file.get(), path, least_scale);
  if (starts_with(head, got, kJpegStart)) return read_jpeg_picture(file.get(), path, least_scale);
  throw ToolError("'" + path.string() + "' is not a PNG or JPEG picture");
}

}  // namespace relief::tool
