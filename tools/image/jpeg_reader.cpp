// JPEG input through libjpeg: greyscale, colour, CMYK and YCCK JPEGs become
// 8-bit sRGB red, green, blue through their colour profile, upright as their
// EXIF orientation says, decoded row by row at full size and averaged down
// in whole blocks to the least size the caller needs, as the page's maker
// does with the browser's decoding. Any corrupt-data warning (a file cut
// short, say) refuses the file.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>
#include <string>
#include <vector>

#include "tools/base/tool_errors.h"
#include "tools/image/block_shrink.h"
#include "tools/image/colour_path.h"
#include "tools/image/picture_reader.h"

namespace relief::tool {

namespace {

// A progressive JPEG is decoded once per scan: encoders write about ten, and
// a few thousand make a small file take minutes. libjpeg's own working memory
// (a progressive picture keeps all its coefficients) is held to a bound too.
constexpr int kMostScans = 100;
constexpr long kMostDecoderBytes = 200L * 1024 * 1024;
constexpr unsigned kExifMarker = JPEG_APP0 + 1;
constexpr unsigned kIccMarker = JPEG_APP0 + 2;
constexpr unsigned kMostMarkerBytes = 0xFFFF;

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

// libjpeg's source, filled from the stream; at its end, an end-of-image
// marker after a warning (which refuses the file), as libjpeg's own file
// source does.
struct StreamSource {
  jpeg_source_mgr manager;
  PictureStream* stream;
  JOCTET buffer[64 * 1024];
};

void init_source(j_decompress_ptr) {}

boolean fill_from_stream(j_decompress_ptr info) {
  auto* source = reinterpret_cast<StreamSource*>(info->src);
  std::size_t got = 0;
  try {
    got = source->stream->read(source->buffer, sizeof source->buffer);
  } catch (const ToolError&) {
  }
  if (got == 0) {
    WARNMS(info, JWRN_JPEG_EOF);
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    got = 2;
  }
  source->manager.next_input_byte = source->buffer;
  source->manager.bytes_in_buffer = got;
  return TRUE;
}

void skip_from_stream(j_decompress_ptr info, long count) {
  auto* source = reinterpret_cast<StreamSource*>(info->src);
  while (count > static_cast<long>(source->manager.bytes_in_buffer)) {
    count -= static_cast<long>(source->manager.bytes_in_buffer);
    fill_from_stream(info);
  }
  if (count > 0) {
    source->manager.next_input_byte += count;
    source->manager.bytes_in_buffer -= static_cast<std::size_t>(count);
  }
}

void term_source(j_decompress_ptr) {}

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
  StreamSource source{};
};

// libjpeg reports errors by longjmp to these functions, so they hold no
// object that needs a destructor.
bool read_header(JpegReadStruct& reader, PictureStream& stream) {
  if (setjmp(reader.errors.jump) != 0) return false;
  reader.source.stream = &stream;
  reader.source.manager = {nullptr, 0, init_source, fill_from_stream, skip_from_stream, jpeg_resync_to_restart,
                           term_source};
  reader.jpeg.src = &reader.source.manager;
  jpeg_save_markers(&reader.jpeg, kExifMarker, kMostMarkerBytes);
  jpeg_save_markers(&reader.jpeg, kIccMarker, kMostMarkerBytes);
  jpeg_read_header(&reader.jpeg, TRUE);
  return true;
}

void ignore_message(j_common_ptr, int) {}

// The profile, which libjpeg joins from its APP2 pieces, in memory it
// allocates with malloc. Pieces that do not fit together are a damaged
// profile, not a damaged picture: it is left out.
bool read_profile(JpegReadStruct& reader, JOCTET** profile, unsigned* size) {
  if (setjmp(reader.errors.jump) != 0) return false;
  reader.errors.manager.emit_message = ignore_message;
  if (!jpeg_read_icc_profile(&reader.jpeg, profile, size)) {
    *profile = nullptr;
    *size = 0;
  }
  reader.errors.manager.emit_message = on_jpeg_message;
  return true;
}

// Row by row, each through the colour path into the shrink.
struct RowBuffers {
  std::vector<JSAMPLE> samples;
  std::vector<RgbPixel> colours;
};

bool read_rows(JpegReadStruct& reader, J_COLOR_SPACE space, RowBuffers& rows, ColourPath& colours,
               BlockShrinker& shrinker) {
  if (setjmp(reader.errors.jump) != 0) return false;
  reader.jpeg.out_color_space = space;
  jpeg_start_decompress(&reader.jpeg);
  JSAMPROW row = rows.samples.data();
  while (reader.jpeg.output_scanline < reader.jpeg.output_height) {
    jpeg_read_scanlines(&reader.jpeg, &row, 1);
    colours.to_srgb(row, rows.colours.size(), rows.colours.data());
    shrinker.add(rows.colours.data());
  }
  jpeg_finish_decompress(&reader.jpeg);
  return true;
}

// The first APP1 that is EXIF's, as browsers take it (XMP's comes in an APP1 too).
std::span<const std::uint8_t> exif_block(const jpeg_decompress_struct& jpeg) {
  for (jpeg_saved_marker_ptr marker = jpeg.marker_list; marker != nullptr; marker = marker->next) {
    const std::span<const std::uint8_t> data(marker->data, marker->data_length);
    if (marker->marker == kExifMarker && is_exif_block(data)) return data;
  }
  return {};
}

struct Decoding {
  J_COLOR_SPACE space;
  SampleLayout layout;
  int components;
};

// libjpeg turns YCCK into CMYK itself; an Adobe marker means inverted inks.
Decoding decoding_for(const jpeg_decompress_struct& jpeg) {
  switch (jpeg.jpeg_color_space) {
    case JCS_GRAYSCALE: return {JCS_GRAYSCALE, SampleLayout::Grey, 1};
    case JCS_CMYK:
    case JCS_YCCK: return {JCS_CMYK, jpeg.saw_Adobe_marker ? SampleLayout::InvertedCmyk : SampleLayout::Cmyk, 4};
    default: return {JCS_RGB, SampleLayout::Rgb, 3};
  }
}

struct FreeDeleter {
  void operator()(JOCTET* bytes) const { std::free(bytes); }
};

}  // namespace

Picture read_jpeg_picture(PictureStream& stream, const LeastScale& least_scale) {
  const std::filesystem::path& path = stream.path();
  const std::string& name = stream.name();
  const auto reader_memory = std::make_unique<JpegReadStruct>();
  JpegReadStruct& reader = *reader_memory;
  const auto damaged = [&] {
    if (reader.errors.too_many_scans) {
      return ToolError(name + " is a progressive JPEG of more than " + std::to_string(kMostScans) +
                       " scans, more than the converter takes; save it as a baseline JPEG or a PNG");
    }
    const std::string reason = reader.errors.text;
    const int code = reader.errors.manager.msg_code;
    if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) {
      return ToolError(name + " needs more than the " + std::to_string(kMostDecoderBytes >> 20) +
                       " MB the converter gives a JPEG decoder (" + reason + ")");
    }
    return ToolError(name + " is a damaged or truncated JPEG (" + reason + ")");
  };
  if (!read_header(reader, stream)) throw damaged();
  jpeg_decompress_struct& jpeg = reader.jpeg;
  check_picture_size(path, jpeg.image_width, jpeg.image_height);
  const Orientation orientation = exif_orientation(exif_block(jpeg));
  JOCTET* profile_bytes = nullptr;
  unsigned profile_size = 0;
  if (!read_profile(reader, &profile_bytes, &profile_size)) throw damaged();
  const std::unique_ptr<JOCTET, FreeDeleter> profile(profile_bytes);

  const auto width = static_cast<int>(jpeg.image_width);
  const auto height = static_cast<int>(jpeg.image_height);
  const Decoding decoding = decoding_for(jpeg);
  const int factor = shrink_factor(least_scale, width, height, orientation);
  check_held_size(path, static_cast<std::uint64_t>(shrunk_side(width, factor)),
                  static_cast<std::uint64_t>(shrunk_side(height, factor)));
  BlockShrinker shrinker(width, height, factor);
  ColourPath colours(decoding.layout, {profile.get(), profile_size});
  RowBuffers rows{std::vector<JSAMPLE>(std::size_t{jpeg.image_width} * static_cast<std::size_t>(decoding.components)),
                  std::vector<RgbPixel>(jpeg.image_width)};
  if (!read_rows(reader, decoding.space, rows, colours, shrinker)) throw damaged();
  Picture picture = shrinker.finish();
  picture.format = decoding.layout == SampleLayout::Cmyk || decoding.layout == SampleLayout::InvertedCmyk
                       ? (jpeg.jpeg_color_space == JCS_YCCK ? "YCCK JPEG" : "CMYK JPEG")
                       : "JPEG";
  if (!colours.note().empty()) picture.steps.push_back(colours.note());
  make_upright(picture, orientation);
  return picture;
}

}  // namespace relief::tool
