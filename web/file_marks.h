// What the page's maker reads from a picture's file beside its pixels, as
// relief-tool's readers read it through libjpeg and libpng: the EXIF
// orientation (JPEG's first EXIF APP1, PNG's eXIf before the pixels) and
// whether a PNG is interlaced. Every read stays within the bytes given.
#pragma once

#include <cstdint>
#include <span>

#include "tools/image/orientation.h"

namespace relief::page {

// From a JPEG's first bytes (its markers up to the frame's header).
tool::Orientation jpeg_orientation(std::span<const std::uint8_t> file);
bool is_png(std::span<const std::uint8_t> file);
// From a PNG's chunks before its first IDAT.
tool::Orientation png_orientation(std::span<const std::uint8_t> file);
bool png_interlaced(std::span<const std::uint8_t> file);

}  // namespace relief::page
