// Reading the tool's PNG files back.
#include "tests/support/read_png.h"

#include <gtest/gtest.h>
#include <png.h>

namespace relief::test {

// Reads in libpng's two steps: the first fetches the size and format, the second decodes into a
// buffer sized in between, and a failure of either becomes a test failure rather than an
// exception.
RgbImage read_png(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
    return {};
  }
  // The palette flag is taken here because the RGB request below overwrites image.format.
  RgbImage result{static_cast<int>(image.width),
                  static_cast<int>(image.height),
                  {},
                  (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0};
  image.format = PNG_FORMAT_RGB;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr) == 0) {
    ADD_FAILURE() << path << ": " << image.message;
  }
  return result;
}

}  // namespace relief::test
