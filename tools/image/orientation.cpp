// Reading the orientation tag from IFD0 of EXIF's TIFF structure, in either
// byte order, every read within the block; and turning the picture with it.
#include "tools/image/orientation.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

namespace relief::tool {

namespace {

constexpr std::string_view kExifMark("Exif\0\0", 6);

const char* turn_text(Orientation orientation) {
  switch (orientation) {
    case 2: return "mirrored";
    case 3: return "turned half round";
    case 4: return "turned half round and mirrored";
    case 5: return "mirrored across its diagonal";
    case 6: return "turned a quarter clockwise";
    case 7: return "mirrored across its other diagonal";
    case 8: return "turned a quarter anticlockwise";
    default: return "";
  }
}

struct PixelAt {
  int x, y;
};

// Where upright pixel (x, y) comes from in the stored picture of `width` x `height`.
PixelAt stored_pixel(Orientation orientation, int x, int y, int width, int height) {
  switch (orientation) {
    case 2: return {width - 1 - x, y};
    case 3: return {width - 1 - x, height - 1 - y};
    case 4: return {x, height - 1 - y};
    case 5: return {y, x};
    case 6: return {y, height - 1 - x};
    case 7: return {width - 1 - y, height - 1 - x};
    case 8: return {width - 1 - y, x};
    default: return {x, y};
  }
}

// One turn for the pixels and for the alpha (widened to pixels first): the
// page's maker is fetched, so its code is kept small.
std::vector<RgbPixel> turned(const std::vector<RgbPixel>& from, Orientation orientation, int width, int height) {
  const bool quarter = turns_a_quarter(orientation);
  const int out_width = quarter ? height : width;
  const int out_height = quarter ? width : height;
  std::vector<RgbPixel> to(from.size());
  RgbPixel* out = to.data();
  for (int y = 0; y < out_height; ++y) {
    const StoredLine line = stored_line(orientation, y, width, height);
    for (std::ptrdiff_t x = 0, at = line.first; x < out_width; ++x, at += line.step)
      *out++ = from[static_cast<std::size_t>(at)];
  }
  return to;
}

}  // namespace

StoredLine stored_line(Orientation orientation, int y, int width, int height) {
  const auto index = [&](int x) {
    const PixelAt at = stored_pixel(orientation, x, y, width, height);
    return static_cast<std::ptrdiff_t>(at.y) * width + at.x;
  };
  const std::ptrdiff_t first = index(0);
  return {first, index(1) - first};
}

bool is_exif_block(std::span<const std::uint8_t> app1) {
  return app1.size() >= kExifMark.size() && std::equal(kExifMark.begin(), kExifMark.end(), app1.begin());
}

Orientation exif_orientation(std::span<const std::uint8_t> exif) {
  return is_exif_block(exif) ? tiff_orientation(exif.subspan(kExifMark.size())) : kUpright;
}

namespace {

// A TIFF structure's numbers in its byte order. Offsets are 64 bits, so that
// none wraps (wasm's size_t has 32); a byte past the end reads as 0, which
// no check of the reader takes.
struct TiffNumbers {
  std::span<const std::uint8_t> tiff;
  bool little_endian;

  [[gnu::noinline]] std::uint32_t at(std::uint64_t offset, int bytes) const {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      const std::uint64_t byte = offset + static_cast<std::uint64_t>(little_endian ? bytes - 1 - i : i);
      value = (value << 8) | (byte < tiff.size() ? tiff[static_cast<std::size_t>(byte)] : 0u);
    }
    return value;
  }
};

}  // namespace

Orientation tiff_orientation(std::span<const std::uint8_t> tiff) {
  // TIFF: its byte order, 42, and where IFD0 starts.
  if (tiff.size() < 8) return kUpright;
  const bool little_endian = tiff[0] == 'I' && tiff[1] == 'I';
  if (!little_endian && (tiff[0] != 'M' || tiff[1] != 'M')) return kUpright;
  const TiffNumbers number{tiff, little_endian};
  if (number.at(2, 2) != 42) return kUpright;
  const std::uint64_t ifd = number.at(4, 4);
  if (ifd < 8 || ifd + 2 > tiff.size()) return kUpright;
  const std::uint32_t entries = number.at(ifd, 2);
  constexpr std::uint64_t kEntryBytes = 12;
  constexpr std::uint32_t kOrientationTag = 0x0112;
  // The tag is a SHORT; the other whole-number types are taken too, as
  // libexif mends them (BYTE, LONG, SBYTE, SSHORT, SLONG), by type number.
  constexpr int kValueBytes[] = {0, 1, 0, 2, 4, 0, 1, 0, 2, 4};
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint64_t entry = ifd + 2 + i * kEntryBytes;
    if (entry + kEntryBytes > tiff.size()) break;
    if (number.at(entry, 2) != kOrientationTag) continue;
    const std::uint32_t type = number.at(entry + 2, 2);
    const int value_bytes = type < std::size(kValueBytes) ? kValueBytes[type] : 0;
    if (value_bytes == 0 || number.at(entry + 4, 4) != 1) return kUpright;
    const std::uint32_t value = number.at(entry + 8, value_bytes);
    return value >= 1 && value <= 8 ? static_cast<Orientation>(value) : kUpright;
  }
  return kUpright;
}

void make_upright(Picture& picture, Orientation orientation) {
  if (orientation < 2 || orientation > 8) return;
  picture.pixels = turned(picture.pixels, orientation, picture.width, picture.height);
  if (picture.has_alpha()) {
    const std::vector<RgbPixel> alpha(picture.alpha.begin(), picture.alpha.end());
    const std::vector<RgbPixel> turned_alpha = turned(alpha, orientation, picture.width, picture.height);
    std::transform(turned_alpha.begin(), turned_alpha.end(), picture.alpha.begin(),
                   [](RgbPixel a) { return static_cast<std::uint8_t>(a); });
  }
  if (turns_a_quarter(orientation)) std::swap(picture.width, picture.height);
  picture.steps.push_back(std::string(turn_text(orientation)) + " as its EXIF orientation (" +
                          std::to_string(orientation) + ") asks");
}

}  // namespace relief::tool
