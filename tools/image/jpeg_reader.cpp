// JPEG input through libjpeg: greyscale and colour JPEGs become 8-bit red,
// green, blue. Any corrupt-data warning (a file cut short, say) refuses the file.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>
#include <string>
#include <vector>

#include "tools/cli/tool_support.h"
#include "tools/image/picture_reader.h"

namespace relief::tool {

namespace {

// A progressive JPEG is decoded once per scan: encoders write about ten, and
// a few thousand make a small file take minutes. libjpeg's own working memory
// (a progressive picture keeps all its coefficients) is held to a bound too.
constexpr int kMostScans = 100;
constexpr long kMostDecoderBytes = 320L * 1024 * 1024;

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
  bool too_many_scans;
};

struct ScanWatch {
  jpeg_progress_mgr manager;
  JpegErrors* errors;
};

[[noreturn]] void on_jpeg_error(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->text);
  std::longjmp(errors->jump, 1);
}

// Level -1 is a warning about corrupt data: libjpeg would go on with grey.
void on_jpeg_message(j_common_ptr info, int level) {
  if (level < 0) on_jpeg_error(info);
}

void on_jpeg_progress(j_common_ptr info) {
  auto* jpeg = reinterpret_cast<j_decompress_ptr>(info);
  if (jpeg->input_scan_number <= kMostScans) return;
  auto* watch = reinterpret_cast<ScanWatch*>(info->progress);
  watch->errors->too_many_scans = true;
  std::longjmp(watch->errors->jump, 1);
}

class JpegReadStruct {
 public:
  JpegReadStruct() {
    jpeg.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = on_jpeg_error;
    errors.manager.emit_message = on_jpeg_message;
    jpeg_create_decompress(&jpeg);
    jpeg.mem->max_memory_to_use = kMostDecoderBytes;
    scans.manager.progress_monitor = on_jpeg_progress;
    scans.errors = &errors;
    jpeg.progress = &scans.manager;
  }
  ~JpegReadStruct() { jpeg_destroy_decompress(&jpeg); }
  JpegReadStruct(const JpegReadStruct&) = delete;
  JpegReadStruct& operator=(const JpegReadStruct&) = delete;

  jpeg_decompress_struct jpeg{};
  JpegErrors errors{};
  ScanWatch scans{};
};

// libjpeg reports errors by longjmp to these two functions, so they hold no
// object that needs a destructor.
bool read_header(JpegReadStruct& reader, std::FILE* file) {
  if (setjmp(reader.errors.jump) != 0) return false;
  jpeg_stdio_src(&reader.jpeg, file);
  jpeg_read_header(&reader.jpeg, TRUE);
  return true;
}

bool read_rgb_rows(JpegReadStruct& reader, JSAMPROW row, RgbPixel* pixels) {
  if (setjmp(reader.errors.jump) != 0) return false;
  reader.jpeg.out_color_space = JCS_RGB;
  jpeg_start_decompress(&reader.jpeg);
  const JDIMENSION width = reader.jpeg.output_width;
  while (reader.jpeg.output_scanline < reader.jpeg.output_height) {
    RgbPixel* out = pixels + std::size_t{reader.jpeg.output_scanline} * width;
    jpeg_read_scanlines(&reader.jpeg, &row, 1);
    for (JDIMENSION x = 0; x < width; ++x) out[x] = pack_rgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
  }
  jpeg_finish_decompress(&reader.jpeg);
  return true;
}

}  // namespace

Picture read_jpeg_picture(std::FILE* file, const std::filesystem::path& path) {
  JpegReadStruct reader;
  const auto damaged = [&] {
    if (reader.errors.too_many_scans) {
      return ToolError("'" + path.string() + "' is a progressive JPEG of more than " + std::to_string(kMostScans) +
                       " scans, more than the converter takes; save it as a baseline JPEG or a PNG");
    }
    const std::string reason = reader.errors.text;
    const int code = reader.errors.manager.msg_code;
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) {
      return ToolError("'" + path.string() + "' needs more than the " + std::to_string(kMostDecoderBytes >> 20) +
                       " MB the converter gives a JPEG decoder (" + reason + ")");
    }
    return ToolError("'" + path.string() + "' is a damaged or truncated JPEG (" + reason + ")");
  };
  if (!read_header(reader, file)) throw damaged();
  const J_COLOR_SPACE space = reader.jpeg.jpeg_color_space;
  if (space == JCS_CMYK || space == JCS_YCCK) {
    throw ToolError("'" + path.string() + "' is a CMYK JPEG; save it as RGB or greyscale first");
  }
  const JDIMENSION width = reader.jpeg.image_width;
  const JDIMENSION height = reader.jpeg.image_height;
  check_picture_size(path, width, height);

  Picture picture{static_cast<int>(width), static_cast<int>(height), std::vector<RgbPixel>(std::size_t{width} * height),
                  "JPEG"};
  std::vector<JSAMPLE> row(std::size_t{width} * 3);
  if (!read_rgb_rows(reader, row.data(), picture.pixels.data())) throw damaged();
  return picture;
}

}  // namespace relief::tool
