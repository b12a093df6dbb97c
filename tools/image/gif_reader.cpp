// GIF input through giflib: the first frame, placed on the picture's logical
// screen, its transparent colour kept as alpha. Frames after it are never
// read, so an animation costs no more than its first picture.
#include <gif_lib.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/base/tool_errors.h"
#include "tools/image/picture_reader.h"

namespace relief::tool {

namespace {

constexpr int kNoTransparency = -1;

int read_from_stream(GifFileType* gif, GifByteType* into, int length) {
  try {
    return static_cast<int>(static_cast<PictureStream*>(gif->UserData)->read(into, static_cast<std::size_t>(length)));
  } catch (const ToolError&) {
    return 0;
  }
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

class GifReading {
 public:
  explicit GifReading(PictureStream& stream) : stream_(stream) {
    int error = 0;
    gif_.reset(DGifOpen(&stream, read_from_stream, &error));
    if (!gif_) fail(error);
  }

  GifFileType* get() const { return gif_.get(); }
  // Throws the message for giflib's last error.
  [[noreturn]] void fail() const { fail(gif_->Error); }
  [[noreturn]] void fail(int error) const {
    const char* reason = GifErrorString(error);
    throw ToolError(stream_.name() + " is a damaged or truncated GIF (" + std::string(reason ? reason : "unknown") +
                    ")");
  }

 private:
  PictureStream& stream_;
  std::unique_ptr<GifFileType, GifCloser> gif_;
};

// Reads extensions up to the first image, keeping the transparent colour
// that a graphic control extension gives it. False when the file holds no image.
bool find_first_image(const GifReading& reading, int& transparent) {
  GifFileType* gif = reading.get();
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) reading.fail();
    if (record == IMAGE_DESC_RECORD_TYPE) return true;
    if (record == TERMINATE_RECORD_TYPE) return false;
    if (record != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) reading.fail();
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
      GraphicsControlBlock control{};
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) transparent = control.TransparentColor;
    }
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) reading.fail();
    }
  }
}

}  // namespace

Picture read_gif_picture(PictureStream& stream) {
  const GifReading reading(stream);
  GifFileType* gif = reading.get();
  check_picture_size(stream.path(), static_cast<std::uint64_t>(gif->SWidth), static_cast<std::uint64_t>(gif->SHeight));
  check_held_size(stream.path(), static_cast<std::uint64_t>(gif->SWidth), static_cast<std::uint64_t>(gif->SHeight));
  int transparent = kNoTransparency;
  if (!find_first_image(reading, transparent)) throw ToolError(stream.name() + " is a GIF without a picture");
  if (DGifGetImageDesc(gif) == GIF_ERROR) reading.fail();
  const GifImageDesc& frame = gif->Image;
  // A frame may be larger than its screen; all of it is read, the screen's part kept.
  check_picture_size(stream.path(), static_cast<std::uint64_t>(frame.Width), static_cast<std::uint64_t>(frame.Height));
  check_held_size(stream.path(), static_cast<std::uint64_t>(frame.Width), static_cast<std::uint64_t>(frame.Height));
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (colours == nullptr) throw ToolError(stream.name() + " is a damaged GIF (its picture has no colours)");

  const int width = gif->SWidth;
  const int height = gif->SHeight;
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.format = "GIF";
  picture.file_width = width;
  picture.file_height = height;
  // Red, green, blue and alpha bytes in the pixels' own memory: transparent where the frame leaves the screen.
  picture.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  auto* rgba = reinterpret_cast<std::uint8_t*>(picture.pixels.data());
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  const auto place_row = [&](int y) {
    const int screen_y = frame.Top + y;
    if (screen_y >= height) return;
    for (int x = 0; x < frame.Width && frame.Left + x < width; ++x) {
      const int index = line[static_cast<std::size_t>(x)];
      if (index == transparent) continue;
      std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(screen_y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(frame.Left + x)) *
                                  4];
      // An index past the colour table is black, as most viewers show it.
      if (index < colours->ColorCount) {
        const GifColorType& colour = colours->Colors[index];
        pixel[0] = colour.Red;
        pixel[1] = colour.Green;
        pixel[2] = colour.Blue;
      }
      pixel[3] = 255;
    }
  };
  // An interlaced frame comes in four passes: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd.
  constexpr int kPassStart[] = {0, 4, 2, 1};
  constexpr int kPassStep[] = {8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = frame.Interlace ? kPassStart[pass] : 0;
    const int step = frame.Interlace ? kPassStep[pass] : 1;
    for (int y = start; y < frame.Height; y += step) {
      if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) reading.fail();
      place_row(y);
    }
  }

  take_rgba_in_place(picture, nullptr);
  return picture;
}

}  // namespace relief::tool
