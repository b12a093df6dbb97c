// Reading the pictures that the converter accepts: PNG of any bit depth and
// colour type, and JPEG (greyscale, colour, CMYK and YCCK), upright and in sRGB.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "tools/image/orientation.h"
#include "tools/image/picture.h"

namespace relief::tool {

// What a file may declare: a JPEG's largest side, and a total that a reader
// reaches only by shrinking as it decodes (JPEG in the DCT, PNG row by row).
inline constexpr std::uint64_t kMaxPictureSide = 65535;
inline constexpr std::uint64_t kMaxPicturePixels = 400'000'000;
// What the reader holds in memory once decoded: 4 bytes a pixel and 1 of alpha.
inline constexpr std::uint64_t kMaxHeldPixels = 40'000'000;

// For an upright picture of this size, the least share of it (0 to 1, per
// side) that the caller needs; a reader may decode at any size at least this.
using LeastScale = std::function<double(int width, int height)>;

// Tells PNG from JPEG by the file's first bytes. Throws ToolError for anything
// else, for a damaged or truncated file, and for a picture beyond the limits.
Picture read_picture(const std::filesystem::path& path, const LeastScale& least_scale = {});

// Throws ToolError when a picture of this declared size is too large or empty.
void check_picture_size(const std::filesystem::path& path, std::uint64_t width, std::uint64_t height);
// Throws ToolError when a picture decoded at this size would take too much memory.
void check_held_size(const std::filesystem::path& path, std::uint64_t width, std::uint64_t height);

// The readers behind read_picture; `file` is positioned at the start.
Picture read_png_picture(std::FILE* file, const std::filesystem::path& path, const LeastScale& least_scale);
Picture read_jpeg_picture(std::FILE* file, const std::filesystem::path& path, const LeastScale& least_scale);

}  // namespace relief::tool
