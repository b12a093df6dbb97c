// WebP input through libwebp and its demuxer: a still, or an animation's
// first frame on its canvas (transparent where the frame does not reach),
// with alpha kept and through its colour profile. The frame is decoded
// straight into the picture's memory.
#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tools/base/tool_errors.h"
#include "tools/image/colour_path.h"
#include "tools/image/picture_reader.h"

namespace relief::tool {

namespace {

// WebP is decoded from memory. A lossless picture of the most pixels the
// converter holds fits in this with room to spare.
constexpr std::size_t kMostWebpBytes = 100 * 1024 * 1024;

// Lets unique_ptr free the demuxer on each way out of read_webp_picture, throws included.
struct DemuxDeleter {
  void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

// Holds the first chunk of a given name while the object lives. Copying is off because two copies
// would release one iterator twice.
class Chunk {
 public:
  Chunk(const WebPDemuxer* demuxer, const char* name) { found_ = WebPDemuxGetChunk(demuxer, name, 1, &iterator_) != 0; }
  ~Chunk() { WebPDemuxReleaseChunkIterator(&iterator_); }
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;

  // Borrows the chunk's bytes without copying them; a file without the chunk gives an empty span.
  std::span<const std::uint8_t> bytes() const {
    return found_ ? std::span<const std::uint8_t>{iterator_.chunk.bytes, iterator_.chunk.size}
                  : std::span<const std::uint8_t>{};
  }

 private:
  WebPChunkIterator iterator_{};
  bool found_ = false;
};

class FirstFrame {
 public:
  // libwebp counts frames from 1; 0 would ask for the last one.
  explicit FirstFrame(const WebPDemuxer* demuxer) { found_ = WebPDemuxGetFrame(demuxer, 1, &iterator_) != 0; }
  ~FirstFrame() { WebPDemuxReleaseIterator(&iterator_); }
  FirstFrame(const FirstFrame&) = delete;
  FirstFrame& operator=(const FirstFrame&) = delete;

  bool found() const { return found_; }
  const WebPIterator& get() const { return iterator_; }

 private:
  WebPIterator iterator_{};
  bool found_ = false;
};

}  // namespace

Picture read_webp_picture(PictureStream& stream) {
  // The demuxer points into these bytes rather than copying them, so they are declared first and
  // destroyed last.
  const std::vector<std::uint8_t> bytes = stream.read_all(kMostWebpBytes);
  const WebPData data{bytes.data(), bytes.size()};
  const auto damaged = [&] { return ToolError(stream.name() + " is a damaged or truncated WebP"); };
  const std::unique_ptr<WebPDemuxer, DemuxDeleter> demuxer(WebPDemux(&data));
  if (!demuxer) throw damaged();
  const std::uint32_t width = WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH);
  const std::uint32_t height = WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT);
  const std::uint32_t frames = WebPDemuxGetI(demuxer.get(), WEBP_FF_FRAME_COUNT);
  check_picture_size(stream.path(), width, height);
  // The whole canvas is decoded unshrunk, so the memory limit applies to its full size, before the
  // pixels are allocated.
  check_held_size(stream.path(), width, height);
  const FirstFrame first(demuxer.get());
  if (!first.found()) throw damaged();
  const WebPIterator& frame = first.get();
  // The decoder writes at an offset into the canvas, so the frame has to lie inside it: 60 wide at
  // x 50 reaches 110 and is refused on a canvas 100 wide. Negative offsets are ruled out first, so
  // that the sums can be cast to unsigned.
  if (frame.x_offset < 0 || frame.y_offset < 0 || frame.width <= 0 || frame.height <= 0 ||
      static_cast<std::uint32_t>(frame.x_offset + frame.width) > width ||
      static_cast<std::uint32_t>(frame.y_offset + frame.height) > height) {
    throw damaged();
  }

  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.format = frames > 1 ? "WebP animation" : "WebP";
  picture.file_width = picture.width;
  picture.file_height = picture.height;
  // The decoder fills only the frame's rectangle; the zeros leave the rest with alpha 0.
  picture.pixels.assign(std::size_t{width} * height, 0);
  const std::size_t stride = std::size_t{width} * 4;
  auto* canvas = reinterpret_cast<std::uint8_t*>(picture.pixels.data());
  // On a canvas 100 wide, a frame at x 10, y 5 starts at byte 5 * 400 + 10 * 4 = 2040.
  std::uint8_t* at =
      canvas + static_cast<std::size_t>(frame.y_offset) * stride + static_cast<std::size_t>(frame.x_offset) * 4;
  // The bytes from there to the end of the buffer, which libwebp checks the frame against: 100 x
  // 80 gives 32000 - 2040 = 29960.
  const std::size_t reach = picture.pixels.size() * 4 - static_cast<std::size_t>(at - canvas);
  if (WebPDecodeRGBAInto(frame.fragment.bytes, frame.fragment.size, at, reach, static_cast<int>(stride)) == nullptr) {
    throw damaged();
  }
  const Chunk profile(demuxer.get(), "ICCP");
  ColourPath colours(SampleLayout::Rgbx, profile.bytes());
  // Runs over the whole canvas, so pixels outside the frame come out black whatever the profile
  // makes of them.
  take_rgba_in_place(picture, &colours);
  if (frames > 1) picture.steps.push_back("its first frame of " + std::to_string(frames));
  if (!colours.note().empty()) picture.steps.push_back(colours.note());
  return picture;
}

}  // namespace relief::tool
