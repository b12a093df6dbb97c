// Reading the orientation tag with libexif and turning the picture with it.
#include "tools/image/orientation.h"

#include <libexif/exif-data.h>

#include <memory>
#include <string>

namespace relief::tool {

namespace {

struct ExifDataUnref {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

struct Source {
  int x, y;
};

// Where upright pixel (x, y) comes from in the stored picture of `width` x `height`.
Source source_of(Orientation orientation, int x, int y, int width, int height) {
  // For 5 to 8, x runs over the stored height and y over the stored width. With 6 and a stored
  // picture of 4 x 3, upright (2, 0) comes from (0, 0): the stored top left corner lands at the
  // top right, a clockwise quarter turn.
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

// Needs `from` to hold exactly width * height items, with both sizes as stored, before any swap.
template <typename T>
std::vector<T> turned(const std::vector<T>& from, Orientation orientation, int width, int height) {
  const bool quarter = turns_a_quarter(orientation);
  const int out_width = quarter ? height : width;
  const int out_height = quarter ? width : height;
  // A separate buffer, because turning in place would overwrite items still to be read.
  std::vector<T> to(from.size());
  for (int y = 0; y < out_height; ++y) {
    for (int x = 0; x < out_width; ++x) {
      const Source s = source_of(orientation, x, y, width, height);
      // The two indexes use different row lengths: the upright width for writing, the stored width
      // for reading.
      to[static_cast<std::size_t>(y) * static_cast<std::size_t>(out_width) + static_cast<std::size_t>(x)] =
          from[static_cast<std::size_t>(s.y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(s.x)];
    }
  }
  return to;
}

}  // namespace

Orientation exif_orientation(std::span<const std::uint8_t> exif) {
  if (exif.empty()) return kUpright;
  std::unique_ptr<ExifData, ExifDataUnref> data(
      exif_data_new_from_data(exif.data(), static_cast<unsigned int>(exif.size())));
  if (!data) return kUpright;
  // The entry belongs to `data` and is valid only while that lives.
  ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  // exif_get_short() reads two bytes without knowing the entry's size, so type, count and size are
  // checked before it.
  if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components != 1 || entry->size < 2) {
    return kUpright;
  }
  // The block states its own byte order. The bytes 00 06 are 6 in big-endian order but 1536 in
  // little-endian, which the range check would turn into kUpright.
  const int value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
  return value >= 1 && value <= 8 ? value : kUpright;
}

void make_upright(Picture& picture, Orientation orientation) {
  // Upright and out-of-range values leave the picture untouched and add no step.
  if (orientation < 2 || orientation > 8) return;
  picture.pixels = turned(picture.pixels, orientation, picture.width, picture.height);
  // An empty alpha means all opaque, and turned() would read past its end.
  if (picture.has_alpha()) picture.alpha = turned(picture.alpha, orientation, picture.width, picture.height);
  // Swapped only after both planes are turned, as each needs the stored sizes. file_width and
  // file_height keep what the file declares.
  if (turns_a_quarter(orientation)) std::swap(picture.width, picture.height);
  picture.steps.push_back(std::string(turn_text(orientation)) + " as its EXIF orientation (" +
                          std::to_string(orientation) + ") asks");
}

}  // namespace relief::tool
