// PNG input through libpng: every bit depth and colour type becomes 8-bit
// sRGB red, green and blue (through its colour profile) and alpha, upright as
// its EXIF orientation says. A non-interlaced picture is read row by row and
// averaged down, in whole pixels, to the least size the caller needs.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tools/base/tool_errors.h"
#include "tools/image/block_shrink.h"
#include "tools/image/colour_path.h"
#include "tools/image/picture_reader.h"

namespace relief::tool {

namespace {

// Bounded work on hostile files, beside the picture's size (checked after
// the header, before any pixel memory): what one chunk may inflate to (an ICC
// profile), how many ancillary chunks are kept, and text and suggested
// palettes, which a picture needs none of, passed over unread (a compressed
// text bomb inflates nothing).
constexpr png_alloc_size_t kMostChunkBytes = 8 * 1024 * 1024;
constexpr png_uint_32 kMostAncillaryChunks = 100;
constexpr png_byte kSkippedChunks[] = {'t', 'E', 'X', 't', 'z', 'T', 'X', 't', 'i', 'T', 'X', 't', 's', 'P', 'L', 'T'};
// libpng's own eXIf reader allocates whatever length the chunk declares (half
// a gigabyte from a file of 141 bytes); kept as an unknown chunk instead, it
// is read only within the chunk limit above.
constexpr png_byte kExifChunk[] = {'e', 'X', 'I', 'f'};

struct PngErrorText {
  char text[200] = "";
  bool beyond_limits = false;  // a side past png_set_user_limits
};

// libpng reads through the stream; its errors longjmp, so a ToolError from
// the stream is kept as text and raised as libpng's own.
void read_from_stream(png_structp png, png_bytep into, png_size_t length) {
  auto* stream = static_cast<PictureStream*>(png_get_io_ptr(png));
  std::size_t got = 0;
  try {
    got = stream->read(into, length);
  } catch (const ToolError& error) {
    png_error(png, error.what());
  }
  if (got != length) png_error(png, "the file ends early");
}

void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message);
  png_longjmp(png, 1);
}

// Warnings (a bad CRC in an ancillary chunk, say) do not stop the read. A
// side past the user limits warns, then IHDR is "invalid".
void on_png_warning(png_structp png, png_const_charp message) {
  if (std::strstr(message, "exceeds user limit") != nullptr) {
    static_cast<PngErrorText*>(png_get_error_ptr(png))->beyond_limits = true;
  }
}

// The size IHDR declares, from the bytes that told the format: the signature,
// IHDR's length and name, then its width and height.
std::pair<std::uint64_t, std::uint64_t> declared_size(const std::vector<std::uint8_t>& head) {
  const auto word = [&](std::size_t at) {
    return at + 4 <= head.size() ? (std::uint64_t{head[at]} << 24) | (std::uint64_t{head[at + 1]} << 16) |
                                       (std::uint64_t{head[at + 2]} << 8) | head[at + 3]
                                 : 0;
  };
  return {word(16), word(20)};
}

class PngReadStruct {
 public:
  PngReadStruct() {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, on_png_error, on_png_warning);
    if (png != nullptr) info = png_create_info_struct(png);
    if (info == nullptr) throw ToolError("out of memory reading a PNG");
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
    png_set_chunk_malloc_max(png, kMostChunkBytes);
    png_set_chunk_cache_max(png, kMostAncillaryChunks);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkippedChunks, sizeof kSkippedChunks / 4);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kExifChunk, 1);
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
bool read_header(PngReadStruct& reader, PictureStream& stream) {
  if (setjmp(png_jmpbuf(reader.png)) != 0) return false;
  png_set_read_fn(reader.png, &stream, read_from_stream);
  png_read_info(reader.png, reader.info);
  return true;
}

void set_up_rgba(PngReadStruct& reader) {
  png_set_expand(reader.png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(reader.png);
  png_set_gray_to_rgb(reader.png);
  png_set_add_alpha(reader.png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(reader.png);
  png_read_update_info(reader.png, reader.info);
  if (png_get_rowbytes(reader.png, reader.info) != png_size_t{png_get_image_width(reader.png, reader.info)} * 4) {
    png_error(reader.png, "unexpected row layout");
  }
}

// One row of red, green, blue and alpha bytes into sRGB and alpha, for the shrink.
class RowColours {
 public:
  RowColours(ColourPath& colours, std::size_t width) : colours_(colours), rgb_(width), alpha_(width) {}

  void add(const png_byte* rgba, BlockShrinker& shrinker) {
    for (std::size_t x = 0; x < alpha_.size(); ++x) alpha_[x] = rgba[4 * x + 3];
    colours_.to_srgb(rgba, rgb_.size(), rgb_.data());
    shrinker.add(rgb_.data(), alpha_.data());
  }

 private:
  ColourPath& colours_;
  std::vector<RgbPixel> rgb_;
  std::vector<std::uint8_t> alpha_;
};

// libpng reports errors by longjmp to these functions, so they hold no
// object that needs a destructor.
bool read_by_rows(PngReadStruct& reader, png_bytep row, png_uint_32 height, RowColours& colours,
                  BlockShrinker& shrinker) {
  if (setjmp(png_jmpbuf(reader.png)) != 0) return false;
  set_up_rgba(reader);
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(reader.png, row, nullptr);
    colours.add(row, shrinker);
  }
  png_read_end(reader.png, nullptr);
  return true;
}

// An interlaced picture comes whole: its passes each fill part of every row.
bool read_whole(PngReadStruct& reader, png_bytep* rows) {
  if (setjmp(png_jmpbuf(reader.png)) != 0) return false;
  set_up_rgba(reader);
  png_read_image(reader.png, rows);
  png_read_end(reader.png, nullptr);
  return true;
}

// eXIf holds EXIF's TIFF structure alone.
std::span<const std::uint8_t> exif_tiff(const PngReadStruct& reader) {
  png_unknown_chunkp chunks = nullptr;
  const int count = png_get_unknown_chunks(reader.png, reader.info, &chunks);
  for (int i = 0; i < count; ++i) {
    if (std::memcmp(chunks[i].name, kExifChunk, sizeof kExifChunk) != 0 || chunks[i].data == nullptr) continue;
    return {chunks[i].data, chunks[i].size};
  }
  return {};
}

std::span<const std::uint8_t> colour_profile(const PngReadStruct& reader) {
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 size = 0;
  if (png_get_iCCP(reader.png, reader.info, &name, &compression, &profile, &size) == 0) return {};
  return {profile, size};
}

}  // namespace

Picture read_png_picture(PictureStream& stream, const LeastScale& least_scale) {
  const std::filesystem::path& path = stream.path();
  PngReadStruct reader;
  const auto damaged = [&] {
    if (reader.error.beyond_limits) {
      const auto [width, height] = declared_size(stream.head());
      check_picture_size(path, width, height);
    }
    return ToolError(stream.name() + " is a damaged or truncated PNG (" + std::string(reader.error.text) + ")");
  };
  if (!read_header(reader, stream)) throw damaged();
  const png_uint_32 width = png_get_image_width(reader.png, reader.info);
  const png_uint_32 height = png_get_image_height(reader.png, reader.info);
  check_picture_size(path, width, height);
  const bool interlaced = png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE;
  const Orientation orientation = tiff_orientation(exif_tiff(reader));
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  const int factor =
      shrink_factor(least_scale, w, h, orientation, interlaced ? RowOrder::WholeAtOnce : RowOrder::TopToBottom);
  ColourPath colours(SampleLayout::Rgbx, colour_profile(reader));
  Picture picture;
  if (interlaced) {
    // Whole and unshrunk, so each row of red, green, blue and alpha is read
    // into the 32-bit pixels it becomes.
    check_held_size(path, width, height);
    picture.width = w;
    picture.height = h;
    picture.pixels.resize(std::size_t{width} * height);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) {
      rows[y] = reinterpret_cast<png_bytep>(picture.pixels.data() + std::size_t{y} * width);
    }
    if (!read_whole(reader, rows.data())) throw damaged();
    take_rgba_in_place(picture, &colours);
    picture.file_width = w;
    picture.file_height = h;
  } else {
    check_held_size(path, static_cast<std::uint64_t>(shrunk_side(w, factor)),
                    static_cast<std::uint64_t>(shrunk_side(h, factor)));
    BlockShrinker shrinker(w, h, factor);
    RowColours row_colours(colours, width);
    std::vector<png_byte> row(std::size_t{width} * 4);
    if (!read_by_rows(reader, row.data(), height, row_colours, shrinker)) throw damaged();
    picture = shrinker.finish();
  }
  picture.format = "PNG";
  if (!colours.note().empty()) picture.steps.push_back(colours.note());
  make_upright(picture, orientation);
  return picture;
}

}  // namespace relief::tool
