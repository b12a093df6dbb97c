// Writing the tests' PNG and JPEG files.
#include "tests/support/picture_files.h"

#include <lcms2.h>
#include <gif_lib.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <utility>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace relief::test {

namespace {

// Makes the tests' image files, on disk for PNG and in memory for JPEG, GIF and WebP. The PNG
// writers all lead to write_png_file, which packs the samples into rows and adds the optional
// chunks. The JPEG makers share encode_jpeg and differ in the callbacks they pass: one runs after
// the defaults are set, the other after compression has started. with_declared_size instead edits
// the header of a finished file.
int channels_of(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // palette indices
  }
}

// Samples packed as PNG rows: several to a byte below 8 bits, big-endian at 16.
std::vector<std::vector<png_byte>> packed_rows(int width, int height, int channels, int bit_depth,
                                               const std::vector<std::uint16_t>& samples) {
  const std::size_t per_row = static_cast<std::size_t>(width * channels);
  // Rounded up to whole bytes: 5 samples of 2 bits are 10 bits, so 2 bytes. The rows start as
  // zeros because samples of up to 8 bits are ORed in.
  std::vector<std::vector<png_byte>> rows(
      static_cast<std::size_t>(height), std::vector<png_byte>((per_row * static_cast<std::size_t>(bit_depth) + 7) / 8));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t i = 0; i < per_row; ++i) {
      const std::uint16_t sample = samples.at(y * per_row + i);
      if (bit_depth == 16) {
        rows[y][2 * i] = static_cast<png_byte>(sample >> 8);
        rows[y][2 * i + 1] = static_cast<png_byte>(sample & 0xFF);
      } else {
        const std::size_t bit = i * static_cast<std::size_t>(bit_depth);
        // The leftmost sample takes the highest bits. At 2 bits, sample 5 starts at bit 10: byte
        // 1, shift 8 - 2 - 2 = 4. A sample must fit its depth, or it can spill into its
        // neighbour's bits.
        const int shift = 8 - bit_depth - static_cast<int>(bit % 8);
        rows[y][bit / 8] = static_cast<png_byte>(rows[y][bit / 8] | (sample << shift));
      }
    }
  }
  return rows;
}

}  // namespace

namespace {

// The chunks for palette, transparency, Exif data and colour profile are left out when their
// vectors are empty.
void write_png_file(const std::filesystem::path& path, int width, int height, PngLayout layout,
                    const std::vector<std::uint16_t>& samples, const std::vector<PngColour>& palette,
                    const std::vector<std::uint8_t>& palette_alpha, const std::vector<std::uint8_t>& profile,
                    std::vector<std::uint8_t> exif = {}) {
  auto rows = packed_rows(width, height, channels_of(layout.colour_type), layout.bit_depth, samples);
  std::vector<png_bytep> row_pointers;
  for (auto& row : rows) row_pointers.push_back(row.data());
  std::vector<png_color> colours;
  for (const PngColour& c : palette) colours.push_back({c.red, c.green, c.blue});

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path.string());
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here. The vectors are all built before this point, so
  // the jump skips no destructor; keep new C++ objects above it.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    throw std::runtime_error("libpng could not write " + path.string());
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), layout.bit_depth,
               layout.colour_type, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  if (!palette_alpha.empty()) {
    // Entry i is the alpha of palette colour i; colours past the end stay opaque.
    png_set_tRNS(png, info, palette_alpha.data(), static_cast<int>(palette_alpha.size()), nullptr);
  }
  if (!exif.empty()) png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif.data());
  if (!profile.empty()) {
    png_set_iCCP(png, info, "test profile", PNG_COMPRESSION_TYPE_BASE, profile.data(),
                 static_cast<png_uint_32>(profile.size()));
  }
  png_write_info(png, info);
  png_write_image(png, row_pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

}  // namespace

void write_png(const std::filesystem::path& path, int width, int height, PngLayout layout,
               const std::vector<std::uint16_t>& samples, const std::vector<PngColour>& palette,
               const std::vector<std::uint8_t>& palette_alpha) {
  write_png_file(path, width, height, layout, samples, palette, palette_alpha, {});
}

void write_png_with_profile(const std::filesystem::path& path, int width, int height,
                            const std::vector<std::uint16_t>& rgb, const std::vector<std::uint8_t>& profile) {
  write_png_file(path, width, height, {PNG_COLOR_TYPE_RGB, 8}, rgb, {}, {}, profile);
}

void write_oriented_grey_png(const std::filesystem::path& path, int width, int height,
                             const std::vector<std::uint8_t>& greys, int orientation) {
  const std::vector<std::uint16_t> samples(greys.begin(), greys.end());
  // eXIf holds the TIFF structure alone: a little-endian header and one IFD of one SHORT entry.
  const auto low = static_cast<std::uint8_t>(orientation);
  // Only low varies. The value field is little-endian, so orientation 6 is stored as 6, 0, 0, 0.
  write_png_file(path, width, height, {PNG_COLOR_TYPE_GRAY, 8}, samples, {}, {}, {},
                 {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, low, 0, 0, 0, 0, 0, 0, 0});
}

// The primaries and white point are those of sRGB and only the curve differs, so applying the
// profile shows: a stored 128, 0.502 of full light, becomes about 188 in sRGB, while a reader that
// ignores it keeps 128.
std::vector<std::uint8_t> linear_rgb_profile() {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
  cmsFreeToneCurve(linear);
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

void write_rgb_png(const std::filesystem::path& path, const tool::Picture& picture) {
  std::vector<std::uint16_t> samples;
  for (tool::RgbPixel p : picture.pixels) {
    samples.insert(samples.end(), {tool::red_of(p), tool::green_of(p), tool::blue_of(p)});
  }
  write_png(path, picture.width, picture.height, {PNG_COLOR_TYPE_RGB, 8}, samples);
}

namespace {

// A JPEG in memory; `set_up` may change the encoder's settings after its defaults.
std::vector<std::uint8_t> encode_jpeg(int width, int height, int components, const std::vector<std::uint8_t>& samples,
                                      const std::function<void(jpeg_compress_struct&)>& set_up,
                                      const std::function<void(jpeg_compress_struct&)>& after_start = {}) {
  jpeg_compress_struct jpeg{};
  jpeg_error_mgr errors{};
  jpeg.err = jpeg_std_error(&errors);
  jpeg_create_compress(&jpeg);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&jpeg, &buffer, &size);
  jpeg.image_width = static_cast<JDIMENSION>(width);
  jpeg.image_height = static_cast<JDIMENSION>(height);
  jpeg.input_components = components;
  // jpeg_set_defaults picks the file's colour space and sampling from this, so it must be set
  // first.
  jpeg.in_color_space = components == 4 ? JCS_CMYK : components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&jpeg);
  // After the defaults, which would overwrite the caller's settings.
  set_up(jpeg);
  jpeg_start_compress(&jpeg, TRUE);
  // Extra markers belong here, after the start and before the first row.
  if (after_start) after_start(jpeg);
  const std::size_t stride = static_cast<std::size_t>(width * components);
  while (jpeg.next_scanline < jpeg.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + jpeg.next_scanline * stride);
    jpeg_write_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_compress(&jpeg);
  // jpeg_finish_compress sets the final buffer and size, so the copy comes after it. libjpeg
  // allocated the buffer with malloc and leaves it to the caller to free.
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  jpeg_destroy_compress(&jpeg);
  std::free(buffer);
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> jpeg_bytes(int width, int height, int components, const std::vector<std::uint8_t>& samples,
                                     int quality) {
  return encode_jpeg(width, height, components, samples,
                     [quality](jpeg_compress_struct& jpeg) { jpeg_set_quality(&jpeg, quality, TRUE); });
}

std::vector<std::uint8_t> oriented_jpeg_bytes(int width, int height, int components,
                                              const std::vector<std::uint8_t>& samples, int orientation) {
  // "Exif\0\0", a little-endian TIFF header, and one IFD of one SHORT entry.
  const auto low = static_cast<std::uint8_t>(orientation);
  const std::vector<std::uint8_t> exif = {'E',  'x',  'i', 'f', 0, 0, 'I', 'I', 42,  0, 8, 0, 0, 0, 1, 0,
                                          0x12, 0x01, 3,   0,   1, 0, 0,   0,   low, 0, 0, 0, 0, 0, 0, 0};
  return encode_jpeg(
      width, height, components, samples, [](jpeg_compress_struct& jpeg) { jpeg_set_quality(&jpeg, 95, TRUE); },
      [&exif](jpeg_compress_struct& jpeg) {
        jpeg_write_marker(&jpeg, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
      });
}

std::vector<std::uint8_t> cmyk_jpeg_bytes(int width, int height, const std::vector<std::uint8_t>& inverted_inks,
                                          bool ycck) {
  return encode_jpeg(width, height, 4, inverted_inks, [ycck](jpeg_compress_struct& jpeg) {
    jpeg_set_quality(&jpeg, 95, TRUE);
    // With YCCK libjpeg turns the first three inks into luma and chroma and passes the fourth
    // through; with CMYK all four reach the encoder as given.
    jpeg_set_colorspace(&jpeg, ycck ? JCS_YCCK : JCS_CMYK);
  });
}

std::vector<std::uint8_t> progressive_jpeg_bytes(int width, int height, const std::vector<std::uint8_t>& greys,
                                                 bool every_coefficient_apart) {
  std::vector<jpeg_scan_info> script;
  if (every_coefficient_apart) {
    const auto scan = [](int first, int last, int high, int low) {
      jpeg_scan_info info{};
      info.comps_in_scan = 1;
      info.Ss = first;
      info.Se = last;
      info.Ah = high;
      info.Al = low;
      return info;
    };
    // First each of the 64 coefficients without its lowest bit, then that bit in a second round:
    // 128 scans. A coefficient of 5 is sent as 2, then completed by a 1. The DC scan, coefficient
    // 0, must come before any AC scan of the component.
    script.push_back(scan(0, 0, 0, 1));
    for (int k = 1; k <= 63; ++k) script.push_back(scan(k, k, 0, 1));
    script.push_back(scan(0, 0, 1, 0));
    for (int k = 1; k <= 63; ++k) script.push_back(scan(k, k, 1, 0));
  }
  return encode_jpeg(width, height, 1, greys, [&script](jpeg_compress_struct& jpeg) {
    if (script.empty()) {
      jpeg_simple_progression(&jpeg);
      return;
    }
    // scan_info borrows the script, which outlives the encoding because encode_jpeg runs to its
    // end within this function.
    jpeg.scan_info = script.data();
    jpeg.num_scans = static_cast<int>(script.size());
  });
}

// Changes only the size the header declares; the compressed data stays, so a small file can claim
// a huge picture.
std::vector<std::uint8_t> with_declared_size(std::vector<std::uint8_t> file, std::uint32_t width,
                                             std::uint32_t height) {
  const auto put_be = [&](std::size_t at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      file.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
  };
  if (file.at(0) == 0x89) {
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, 5 more bytes, CRC over type and data.
    put_be(16, width, 4);
    put_be(20, height, 4);
    // The CRC covers 17 bytes, the 4 of the type and 13 of data, from offset 12. Without a new
    // one, a reader that checks it rejects the file before it weighs the size.
    put_be(29, static_cast<std::uint32_t>(crc32(0L, file.data() + 12, 17)), 4);
    return file;
  }
  // Starts behind the two-byte start marker; the bound keeps at + 8, the last byte written, inside
  // the file. A progressive file has 0xC2 in its frame header, so it ends in the throw.
  for (std::size_t at = 2; at + 9 < file.size(); ++at) {
    if (file[at] == 0xFF && file[at + 1] == 0xC0) {  // SOF0: length, precision, height, width
      put_be(at + 5, height, 2);
      put_be(at + 7, width, 2);
      return file;
    }
  }
  throw std::runtime_error("no JPEG frame header");
}

}  // namespace relief::test

namespace relief::test {

namespace {

// giflib calls this for every piece it writes; UserData is the vector given to EGifOpen. Returning
// less than length would count as a failed write.
int append_gif_bytes(GifFileType* gif, const GifByteType* bytes, int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  out->insert(out->end(), bytes, bytes + length);
  return length;
}

void gif_check(int result) {
  if (result == GIF_ERROR) throw std::runtime_error("giflib could not write the test GIF");
}

}  // namespace

std::vector<std::uint8_t> gif_bytes(int width, int height, const std::vector<PngColour>& colours,
                                    const std::vector<std::vector<std::uint8_t>>& frames, int transparent,
                                    bool interlaced) {
  std::vector<std::uint8_t> out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, append_gif_bytes, &error);
  if (gif == nullptr) throw std::runtime_error("giflib could not start the test GIF");
  std::vector<GifColorType> table;
  for (const PngColour& colour : colours) table.push_back({colour.red, colour.green, colour.blue});
  // giflib makes a map only for a power of two, so colours needs 2, 4, 8 and so on up to 256
  // entries.
  ColorMapObject* map = GifMakeMapObject(static_cast<int>(table.size()), table.data());
  // The graphics control extension belongs to GIF89a; the version goes out with the screen
  // descriptor, so it is chosen first.
  EGifSetGifVersion(gif, true);
  gif_check(EGifPutScreenDesc(gif, width, height, 8, 0, map));
  for (const std::vector<std::uint8_t>& frame : frames) {
    // The delay of 10 is in hundredths of a second. The block applies to the image that follows
    // it, so each frame gets its own, ahead of its descriptor.
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 10, transparent};
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    gif_check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension));
    gif_check(EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr));
    // An interlaced frame's rows go in its four passes' order.
    std::vector<int> rows;
    if (interlaced) {
      // For 8 rows the order is 0, 4, 2, 6, 1, 3, 5, 7.
      for (const auto& [start, step] : {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
        for (int y = start; y < height; y += step) rows.push_back(y);
      }
    } else {
      for (int y = 0; y < height; ++y) rows.push_back(y);
    }
    for (int y : rows) {
      // A frame must hold width times height palette indices. The row is copied because
      // EGifPutLine wants writable pixels.
      std::vector<GifPixelType> line(frame.begin() + y * width, frame.begin() + (y + 1) * width);
      gif_check(EGifPutLine(gif, line.data(), width));
    }
  }
  GifFreeMapObject(map);
  // Closing writes the trailer, so out is complete only after this.
  gif_check(EGifCloseFile(gif, &error));
  return out;
}

// One frame becomes a still picture, more become an animation, both lossless. Each frame is RGBA,
// 4 bytes a pixel.
std::vector<std::uint8_t> webp_bytes(int width, int height, const std::vector<std::vector<std::uint8_t>>& frames) {
  if (frames.size() == 1) {
    std::uint8_t* encoded = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(frames[0].data(), width, height, width * 4, &encoded);
    if (size == 0) throw std::runtime_error("libwebp could not write the test WebP");
    std::vector<std::uint8_t> out(encoded, encoded + size);
    WebPFree(encoded);
    return out;
  }
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  int timestamp = 0;
  for (const std::vector<std::uint8_t>& frame : frames) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    // Set before the import, which would otherwise convert the pixels to YUV and lose detail.
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    WebPPictureImportRGBA(&picture, frame.data(), width * 4);
    WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
    WebPPictureFree(&picture);
    timestamp += 100;
  }
  // The null frame marks the end and so gives the last one its length: two frames start at 0 and
  // 100 ms, and the end is at 200.
  WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData data;
  WebPDataInit(&data);
  if (WebPAnimEncoderAssemble(encoder, &data) == 0) throw std::runtime_error("libwebp could not write the test WebP");
  std::vector<std::uint8_t> out(data.bytes, data.bytes + data.size);
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return out;
}

}  // namespace relief::test
