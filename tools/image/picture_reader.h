// Reading the pictures that the converter accepts: PNG of any bit depth and
// colour type, JPEG (greyscale, colour, CMYK and YCCK), GIF (its first frame)
// and WebP (a still, or an animation's first frame), upright and in sRGB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "tools/image/block_shrink.h"
#include "tools/image/orientation.h"
#include "tools/image/picture.h"
#include "tools/image/picture_stream.h"

namespace relief::tool {

// What a file may declare: a JPEG's largest side, and a total that a reader
// reaches only by shrinking as it decodes (JPEG and PNG, row by row).
inline constexpr std::uint64_t kMaxPictureSide = 65535;
// 100 million keeps the slowest kind, 16-bit RGBA PNG, within about 1.5 s.
inline constexpr std::uint64_t kMaxPicturePixels = 100'000'000;
// What the reader holds in memory once decoded: 4 bytes a pixel and 1 of alpha.
inline constexpr std::uint64_t kMaxHeldPixels = 40'000'000;

// Tells the formats apart by the file's first bytes, so that a picture of any
// name, and standard input ("-"), reads alike; reads the file once, as a
// stream. Throws ToolError for another format (naming the ImageMagick command
// that converts it), for what is not a regular file, for a damaged or
// truncated file, and for a picture beyond the limits.
Picture read_picture(const std::filesystem::path& path, const LeastScale& least_scale = {});

// "PNG", "JPEG", "GIF" or "WebP" when a file's first bytes (`head`, 12 of
// them are enough) are those of a picture that read_picture reads.
std::optional<std::string_view> readable_picture_format(std::span<const std::uint8_t> head);

// Throws ToolError when a picture of this declared size is too large or empty.
void check_picture_size(const std::filesystem::path& path, std::uint64_t width, std::uint64_t height);
// Throws ToolError when a picture decoded at this size would take too much memory.
void check_held_size(const std::filesystem::path& path, std::uint64_t width, std::uint64_t height);

// The readers behind read_picture, each reading `stream` from its start.
Picture read_png_picture(PictureStream& stream, const LeastScale& least_scale);
Picture read_jpeg_picture(PictureStream& stream, const LeastScale& least_scale);
Picture read_gif_picture(PictureStream& stream);
Picture read_webp_picture(PictureStream& stream);

// For a reader that decodes red, green, blue and alpha bytes into the
// picture's own pixels (sized already, 4 bytes each): turns them in place
// into sRGB (through `colours`, when given) over black, with alpha beside;
// alpha that is opaque all over is dropped.
class ColourPath;
void take_rgba_in_place(Picture& picture, ColourPath* colours);

}  // namespace relief::tool
