// WebP input through libwebp's demuxer: a still, or an animation's first
// frame on its canvas, with alpha kept and through its colour profile.
#include <webp/demux.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/cli/tool_support.h"
#include "tools/image/colour_path.h"
#include "tools/image/picture_reader.h"

namespace relief::tool {

namespace {

// WebP is decoded from memory. A lossless picture of the most pixels the
// converter holds fits in this with room to spare.
constexpr std::size_t kMostWebpBytes = 100 * 1024 * 1024;

struct AnimDecoderDeleter {
  void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

std::span<const std::uint8_t> colour_profile(const WebPAnimDecoder* decoder, WebPChunkIterator& chunk) {
  const WebPDemuxer* demuxer = WebPAnimDecoderGetDemuxer(decoder);
  if ((WebPDemuxGetI(demuxer, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) == 0) return {};
  if (WebPDemuxGetChunk(demuxer, "ICCP", 1, &chunk) == 0) return {};
  return {chunk.chunk.bytes, chunk.chunk.size};
}

}  // namespace

Picture read_webp_picture(PictureStream& stream) {
  const std::vector<std::uint8_t> bytes = stream.read_all(kMostWebpBytes);
  const WebPData data{bytes.data(), bytes.size()};
  WebPAnimDecoderOptions options;
  if (WebPAnimDecoderOptionsInit(&options) == 0) throw ToolError("cannot set up libwebp");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  const std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&data, &options));
  const auto damaged = [&] { return ToolError(stream.name() + " is a damaged or truncated WebP"); };
  if (!decoder) throw damaged();
  WebPAnimInfo info{};
  if (WebPAnimDecoderGetInfo(decoder.get(), &info) == 0) throw damaged();
  check_picture_size(stream.path(), info.canvas_width, info.canvas_height);
  check_held_size(stream.path(), info.canvas_width, info.canvas_height);
  std::uint8_t* canvas = nullptr;
  int timestamp = 0;
  if (WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp) == 0) throw damaged();

  Picture picture;
  picture.width = static_cast<int>(info.canvas_width);
  picture.height = static_cast<int>(info.canvas_height);
  picture.format = info.frame_count > 1 ? "WebP animation" : "WebP";
  picture.file_width = picture.width;
  picture.file_height = picture.height;
  // Through the profile first, alpha left as it is, then over black.
  WebPChunkIterator chunk{};
  ColourPath colours(SampleLayout::Rgbx, colour_profile(decoder.get(), chunk));
  const std::size_t row_pixels = info.canvas_width;
  std::vector<RgbPixel> row(row_pixels);
  for (std::uint32_t y = 0; y < info.canvas_height; ++y) {
    std::uint8_t* samples = canvas + std::size_t{y} * row_pixels * 4;
    colours.to_srgb(samples, row_pixels, row.data());
    for (std::size_t x = 0; x < row_pixels; ++x) {
      samples[4 * x] = red_of(row[x]);
      samples[4 * x + 1] = green_of(row[x]);
      samples[4 * x + 2] = blue_of(row[x]);
    }
  }
  WebPDemuxReleaseChunkIterator(&chunk);
  set_rgba_pixels(picture, canvas);
  if (info.frame_count > 1) picture.steps.push_back("its first frame of " + std::to_string(info.frame_count));
  if (!colours.note().empty()) picture.steps.push_back(colours.note());
  return picture;
}

}  // namespace relief::tool
