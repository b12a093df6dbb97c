// Reading the pictures that the converter accepts: PNG of any bit depth and
// colour type, and JPEG.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "tools/image/picture.h"

namespace relief::tool {

// Larger pictures are refused before any pixel memory is allocated.
inline constexpr std::uint64_t kMaxPictureSide = 16384;
inline constexpr std::uint64_t kMaxPicturePixels = 40'000'000;

// Tells PNG from JPEG by the file's first bytes. Throws ToolError for anything
// else, for a damaged or truncated file, and for a picture beyond the limits.
Picture read_picture(const std::filesystem::path& path);

// Throws ToolError when a picture of this declared size is too large or empty.
void check_picture_size(const std::filesystem::path& path, std::uint64_t width, std::uint64_t height);

// The readers behind read_picture; `file` is positioned at the start.
Picture read_png_picture(std::FILE* file, const std::filesystem::path& path);
Picture read_jpeg_picture(std::FILE* file, const std::filesystem::path& path);

}  // namespace relief::tool
