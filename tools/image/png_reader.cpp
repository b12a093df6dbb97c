// PNG input through libpng: every bit depth and colour type becomes 8-bit
// red, green, blue and alpha, and the alpha is composited over black.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli/tool_support.h"
#include "tools/image/picture_reader.h"

namespace relief::tool {

namespace {

constexpr png_alloc_size_t kMostChunkBytes = 8 * 1024 * 1024;
constexpr png_uint_32 kMostAncillaryChunks = 1000;

struct PngErrorText {
  char text[200] = "";
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}

// Warnings (a bad CRC in an ancillary chunk, say) do not stop the read.
void on_png_warning(png_structp, png_const_charp) {}

class PngReadStruct {
 public:
  PngReadStruct() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
    if (png != nullptr) info = png_create_info_struct(png);
    if (info == nullptr) throw ToolError("out of memory reading a PNG");
    // Bounded work on hostile files, beside the picture's size (checked after
    // the header, before any pixel memory): what one chunk may inflate to (a
    // compressed text or ICC profile bomb), and how many such chunks.
    png_set_chunk_malloc_max(png, kMostChunkBytes);
    png_set_chunk_cache_max(png, kMostAncillaryChunks);
  }
  ~PngReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
  PngReadStruct(const PngReadStruct&) = delete;
  PngReadStruct& operator=(const PngReadStruct&) = delete;

  png_structp png = nullptr;
  png_infop info = nullptr;
  PngErrorText error;
};

// libpng reports errors by longjmp to these two functions, so they hold no
// object that needs a destructor.
bool read_header(PngReadStruct& reader, std::FILE* file) {
  if (setjmp(png_jmpbuf(reader.png)) != 0) return false;
  png_init_io(reader.png, file);
  png_read_info(reader.png, reader.info);
  return true;
}

bool read_rgba_rows(PngReadStruct& reader, png_bytep* rows, png_uint_32 width) {
  if (setjmp(png_jmpbuf(reader.png)) != 0) return false;
  png_set_expand(reader.png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(reader.png);
  png_set_gray_to_rgb(reader.png);
  png_set_add_alpha(reader.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(reader.png);
  png_read_update_info(reader.png, reader.info);
  if (png_get_rowbytes(reader.png, reader.info) != png_size_t{width} * 4) {
    png_error(reader.png, "unexpected row layout");
  }
  png_read_image(reader.png, rows);
  png_read_end(reader.png, nullptr);
  return true;
}

std::uint8_t over_black(std::uint8_t channel, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

}  // namespace

Picture read_png_picture(std::FILE* file, const std::filesystem::path& path) {
  PngReadStruct reader;
  const auto damaged = [&] {
    return ToolError("'" + path.string() + "' is a damaged or truncated PNG (" + std::string(reader.error.text) + ")");
  };
  if (!read_header(reader, file)) throw damaged();
  const png_uint_32 width = png_get_image_width(reader.png, reader.info);
  const png_uint_32 height = png_get_image_height(reader.png, reader.info);
  check_picture_size(path, width, height);

  Picture picture{static_cast<int>(width), static_cast<int>(height), std::vector<RgbPixel>(std::size_t{width} * height),
                  "PNG"};
  // Each 32-bit pixel first receives the four bytes red, green, blue, alpha.
  std::vector<png_bytep> rows(height);
  for (png_uint_32 y = 0; y < height; ++y) {
    rows[y] = reinterpret_cast<png_bytep>(picture.pixels.data() + std::size_t{y} * width);
  }
  if (!read_rgba_rows(reader, rows.data(), width)) throw damaged();
  for (RgbPixel& pixel : picture.pixels) {
    const auto* rgba = reinterpret_cast<const std::uint8_t*>(&pixel);
    pixel = pack_rgb(over_black(rgba[0], rgba[3]), over_black(rgba[1], rgba[3]), over_black(rgba[2], rgba[3]));
  }
  return picture;
}

}  // namespace relief::tool
