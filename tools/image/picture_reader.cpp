// Telling the picture formats apart, and the size limit they share.
#include "tools/image/picture_reader.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "tools/base/tool_errors.h"
#include "tools/image/colour_path.h"

namespace relief::tool {

namespace {

// Enough to tell every format below apart (WebP's and HEIF's marks end at
// byte 12), and a PNG's declared size (IHDR's width and height end at 24).
constexpr std::size_t kHeadBytes = 24;

struct Mark {
  std::size_t at;
  std::string_view bytes;
};

// A head too short to hold the mark does not match: kWebp needs 8 + 4 = 12 bytes. The cast matters
// where char is signed, as 0x89 would otherwise compare as -119 against 137 and never match.
bool has(const std::vector<std::uint8_t>& head, Mark mark) {
  return head.size() >= mark.at + mark.bytes.size() &&
         std::equal(mark.bytes.begin(), mark.bytes.end(), head.begin() + static_cast<std::ptrdiff_t>(mark.at),
                    [](char want, std::uint8_t got) { return static_cast<std::uint8_t>(want) == got; });
}

using namespace std::string_view_literals;
const Mark kPng = {0, "\x89PNG\r\n\x1A\n"sv};
const Mark kJpeg = {0, "\xFF\xD8\xFF"sv};
const Mark kGif87 = {0, "GIF87a"sv};
const Mark kGif89 = {0, "GIF89a"sv};
// RIFF is a container that WAV and AVI files use too, so a match needs kWebp as well; the four
// bytes between hold a length that varies.
const Mark kRiff = {0, "RIFF"sv};
const Mark kWebp = {8, "WEBP"sv};

// Formats the converter does not read, named so that the user knows what they have.
struct OtherFormat {
  Mark mark;
  const char* name;
};
// The first match wins, and read_picture comes here only after the readable formats have failed.
// The sv suffix keeps each literal's full length; a plain C string would end at its first zero
// byte and cut the TIFF and icon marks short.
const OtherFormat kOtherFormats[] = {
    {{0, "II*\0"sv}, "TIFF"},
    {{0, "MM\0*"sv}, "TIFF"},
    {{0, "BM"sv}, "BMP"},
    {{4, "ftypavif"sv}, "AVIF"},
    {{4, "ftypheic"sv}, "HEIC"},
    {{4, "ftypmif1"sv}, "HEIF"},
    {{0, "\xFF\x0A"sv}, "JPEG XL"},
    {{4, "JXL "sv}, "JPEG XL"},
    {{0, "8BPS"sv}, "Photoshop"},
    {{0, "qoif"sv}, "QOI"},
    {{0, "\0\0\1\0"sv}, "Windows icon"},
    {{0, "%PDF"sv}, "PDF"},
    {{0, "<svg"sv}, "SVG"},
    {{0, "<?xml"sv}, "SVG or other XML"},
    {{0, "P6"sv}, "PPM"},
    {{0, "P5"sv}, "PGM"},
    {{0, "DDS "sv}, "DirectDraw"},
    {{0, "\x76\x2F\x31\x01"sv}, "OpenEXR"},
};

// ImageMagick reads nearly everything; its command makes a PNG of it.
std::string convert_first(const std::filesystem::path& path) {
  const std::string from = path == "-" ? std::string("-") : path.string();
  std::string to = path == "-" ? std::string("picture.png") : path.stem().string() + ".png";
  // A file named logo.png may hold another format; the command would then overwrite its own input,
  // so it writes logo-converted.png instead.
  if (to == from) to = path.stem().string() + "-converted.png";
  return "; ImageMagick makes a PNG of it that the converter reads: convert '" + from + "' '" + to + "'";
}

}  // namespace

void check_picture_size(const std::filesystem::path& path, std::uint64_t width, std::uint64_t height) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 || height == 0) throw ToolError(picture_name(path) + " is an empty picture (" + size + ")");
  // The sides are tested before the product, so the multiplication sees at most 65535 x 65535,
  // which fits in 64 bits. 20000 x 6000 passes on its sides but is refused for its 120 million
  // pixels; 10000 x 10000 is just allowed.
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
    throw ToolError(picture_name(path) + " declares " + size + " pixels, more than the converter takes (" +
                    std::to_string(kMaxPictureSide) + " a side, " + std::to_string(kMaxPicturePixels / 1'000'000) +
                    " million in all)");
  }
}

void check_held_size(const std::filesystem::path& path, std::uint64_t width, std::uint64_t height) {
  // Counts on check_picture_size having bounded the sides, as the product is taken untested. 8000
  // x 5000 is exactly 40 million and still passes.
  if (width * height <= kMaxHeldPixels) return;
  throw ToolError(picture_name(path) + " would be " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels decoded, more than the converter holds (" + std::to_string(kMaxHeldPixels / 1'000'000) +
                  " million)");
}

// Takes each row in the order save alpha, convert colour, darken. The bytes and the pixels share
// the same memory, so alpha has to be copied out before the conversion overwrites it, and the
// colour profile has to see the colours before they are multiplied by alpha.
void take_rgba_in_place(Picture& picture, ColourPath* colours) {
  const auto width = static_cast<std::size_t>(picture.width);
  picture.alpha.resize(picture.pixels.size());
  bool opaque = true;
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
    RgbPixel* pixels = picture.pixels.data() + y * width;
    std::uint8_t* alpha = picture.alpha.data() + y * width;
    const auto* rgba = reinterpret_cast<const std::uint8_t*>(pixels);
    // Each pixel's bytes are read before the pixel is written.
    for (std::size_t x = 0; x < width; ++x) alpha[x] = rgba[4 * x + 3];
    if (colours != nullptr) {
      colours->to_srgb(rgba, width, pixels);
    } else {
      for (std::size_t x = 0; x < width; ++x) pixels[x] = pack_rgb(rgba[4 * x], rgba[4 * x + 1], rgba[4 * x + 2]);
    }
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t a = alpha[x];
      opaque = opaque && a == 255;
      if (a == 255) continue;
      // Adding 127 rounds to the nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100, and
      // alpha 0 gives 0.
      const auto over_black = [a](std::uint8_t channel) {
        return static_cast<std::uint8_t>((channel * a + 127) / 255);
      };
      const RgbPixel colour = pixels[x];
      pixels[x] = pack_rgb(over_black(red_of(colour)), over_black(green_of(colour)), over_black(blue_of(colour)));
    }
  }
  // An empty alpha stands for a wholly opaque picture; a single pixel below 255 keeps the full
  // plane.
  if (opaque) picture.alpha.clear();
}

// Repeats the tests of read_picture, so a format added to one has to be added to the other. Fewer
// than 12 bytes can still tell PNG, JPEG and GIF, but not WebP.
std::optional<std::string_view> readable_picture_format(std::span<const std::uint8_t> head) {
  const std::vector<std::uint8_t> bytes(head.begin(), head.end());
  if (has(bytes, kPng)) return "PNG";
  if (has(bytes, kJpeg)) return "JPEG";
  if (has(bytes, kGif87) || has(bytes, kGif89)) return "GIF";
  if (has(bytes, kRiff) && has(bytes, kWebp)) return "WebP";
  return std::nullopt;
}

Picture read_picture(const std::filesystem::path& path, const LeastScale& least_scale) {
  PictureStream stream(path, kHeadBytes);
  // Looking at the head uses nothing up: the stream hands these bytes out again, so the chosen
  // reader still starts at byte 0.
  const std::vector<std::uint8_t>& head = stream.head();
  if (has(head, kPng)) return read_png_picture(stream, least_scale);
  if (has(head, kJpeg)) return read_jpeg_picture(stream, least_scale);
  if (has(head, kGif87) || has(head, kGif89)) return read_gif_picture(stream);
  if (has(head, kRiff) && has(head, kWebp)) return read_webp_picture(stream);
  if (head.empty()) throw ToolError(stream.name() + " is empty: not a picture");
  for (const OtherFormat& other : kOtherFormats) {
    if (has(head, other.mark)) {
      throw ToolError(stream.name() + " is a " + other.name + " picture, which the converter does not read" +
                      convert_first(path));
    }
  }
  throw ToolError(stream.name() + " is not a PNG, JPEG, GIF or WebP picture" + convert_first(path));
}

}  // namespace relief::tool
