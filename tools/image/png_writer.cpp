// PNG output through libpng's simplified API.
#include "tools/image/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tools/base/tool_errors.h"

namespace relief::tool {

namespace {

// A libpng image description for `pixels`, checked against its size.
png_image describe_image(ImageSize size, png_uint_32 format, std::size_t bytes_per_pixel,
                         std::span<const std::uint8_t> pixels) {
  // The signs are tested first because a negative int would turn into a huge size_t in the
  // product. libpng is handed a bare pointer with no length, so this match is what keeps it inside
  // the buffer: a 320 x 200 RGB picture must bring exactly 192,000 bytes.
  if (size.width <= 0 || size.height <= 0 ||
      pixels.size() != static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * bytes_per_pixel) {
    throw ToolError("internal error: image buffer does not match its size");
  }
  // The braces zero the whole struct, and libpng needs the opaque pointer to be null before first
  // use.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size.width);
  image.height = static_cast<png_uint_32>(size.height);
  image.format = format;
  return image;
}

}  // namespace

void write_rgb_png(const std::filesystem::path& path, ImageSize size, std::span<const std::uint8_t> rgb) {
  png_image image = describe_image(size, PNG_FORMAT_RGB, 3, rgb);
  errno = 0;
  if (png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
    const int error = errno;
    // libpng's own "Write Error" says less than the system's reason.
    const std::string reason = error != 0 ? std::strerror(error) : image.message;
    png_image_free(&image);
    throw ToolError("cannot write " + quoted(path) + ": " + reason);
  }
}

std::vector<std::uint8_t> encode_grey_png(ImageSize size, std::span<const std::uint8_t> grey) {
  png_image image = describe_image(size, PNG_FORMAT_GRAY, 1, grey);
  png_alloc_size_t bytes = 0;
  // The first call only measures; the second fills the buffer.
  if (png_image_write_to_memory(&image, nullptr, &bytes, 0, grey.data(), 0, nullptr) != 0) {
    std::vector<std::uint8_t> png(bytes);
    if (png_image_write_to_memory(&image, png.data(), &bytes, 0, grey.data(), 0, nullptr) != 0) {
      // The call stores the count it wrote in bytes, and the vector is cut to that.
      png.resize(bytes);
      return png;
    }
  }
  // Reached when either call fails; the message is copied out before the image is released.
  const std::string reason = image.message;
  png_image_free(&image);
  throw ToolError("cannot encode a PNG: " + reason);
}

}  // namespace relief::tool
