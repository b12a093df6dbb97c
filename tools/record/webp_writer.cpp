// WebP encoding through libwebp: each frame is encoded on its own, all at
// once, and libwebpmux puts them together.
#include "tools/record/webp_writer.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <array>
#include <string>

#include "tools/base/tool_errors.h"
#include "tools/cli/output_target.h"
#include "tools/record/parallel_work.h"

namespace relief::tool {

namespace {

// Lossless at the default effort but the first method above the quickest:
// on the sample, within 2 % of the size the default method gives, in half its
// time; the quickest method is 1.7 times larger.
constexpr float kLosslessEffort = 75;
constexpr int kLosslessMethod = 1;
constexpr std::uint32_t kOpaque = 0xFF000000;
constexpr std::uint32_t kSeeThrough = 0x00000000;

struct Picture {
  ImageSize size;
  std::vector<std::uint32_t> argb;
};

// A whole WebP picture of `picture`, as bytes.
std::vector<std::uint8_t> encode_picture(const Picture& picture) {
  WebPConfig config;
  if (WebPConfigInit(&config) == 0) throw ToolError("cannot encode a WebP: libwebp does not match its header");
  config.lossless = 1;
  config.quality = kLosslessEffort;
  config.method = kLosslessMethod;
  WebPPicture input;
  WebPPictureInit(&input);
  input.use_argb = 1;
  input.width = picture.size.width;
  input.height = picture.size.height;
  // libwebp only reads the pixels: no copy.
  input.argb = const_cast<std::uint32_t*>(picture.argb.data());
  input.argb_stride = picture.size.width;
  WebPMemoryWriter output;
  WebPMemoryWriterInit(&output);
  input.writer = WebPMemoryWrite;
  input.custom_ptr = &output;
  const bool encoded = WebPEncode(&config, &input) != 0;
  std::vector<std::uint8_t> bytes(output.mem, output.mem + output.size);
  WebPMemoryWriterClear(&output);
  if (!encoded) throw ToolError("cannot encode a WebP (libwebp error " + std::to_string(input.error_code) + ")");
  return bytes;
}

using Colours = std::array<std::uint32_t, kDacEntries>;

Colours argb_colours(const DisplayFrame& frame) {
  Colours colours{};
  for (std::size_t i = 0; i < kDacEntries; ++i) {
    const std::uint8_t* colour = &frame.colours[3 * i];
    colours[i] = kOpaque | std::uint32_t{colour[0]} << 16 | std::uint32_t{colour[1]} << 8 | colour[2];
  }
  return colours;
}

// One frame of the animation and where it goes.
struct Piece {
  std::size_t frame;  // index into the recording's frames
  std::int64_t start_ms;
  OutputRect rect{};
  bool blend = false;
  std::vector<std::uint8_t> bitstream;
};

// The output rectangle showing the source pixels that changed, its corner
// moved to even coordinates, as WebP stores them.
OutputRect even_rect(OutputRect rect) {
  const int left = rect.left & ~1;
  const int top = rect.top & ~1;
  return {left, top, rect.width + rect.left - left, rect.height + rect.top - top};
}

// The frame's pixels in `rect`; with `before`, those that look as they did there are transparent.
Picture cut(const DisplayFrame& frame, const DisplayFrame* before, const FrameLayout& layout, OutputRect rect) {
  const Colours now = argb_colours(frame);
  const Colours was = before != nullptr ? argb_colours(*before) : Colours{};
  Picture piece{{rect.width, rect.height}, {}};
  piece.argb.reserve(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
  for (int y = rect.top; y < rect.top + rect.height; ++y) {
    const auto row = static_cast<std::size_t>(layout.source_row(y) * kScreenWidth);
    for (int x = rect.left; x < rect.left + rect.width; ++x) {
      const std::size_t p = row + static_cast<std::size_t>(x / layout.scale());
      const std::uint32_t colour = now[frame.pixels[p]];
      piece.argb.push_back(before != nullptr && was[before->pixels[p]] == colour ? kSeeThrough : colour);
    }
  }
  return piece;
}

// The frames to show: the first, and each one that looks different from the one before.
std::vector<Piece> plan_pieces(const Recording& recording) {
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < recording.frames.size(); ++i) {
    const FramePtr& frame = recording.frames[i];
    if (!pieces.empty()) {
      const FramePtr& showing = recording.frames[pieces.back().frame];
      if (frame == showing || looks_the_same(*frame, *showing)) continue;
    }
    pieces.push_back({i, frame_start_ms(i), {}, false, {}});
  }
  return pieces;
}

void encode_piece(Piece& piece, const DisplayFrame* before, const DisplayFrame& frame, const FrameLayout& layout) {
  constexpr SourceRect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};
  piece.rect = even_rect(layout.output_rect(before != nullptr ? changed_rect(*before, frame) : kWholeScreen));
  // Transparency is one more palette entry, and long runs of it cost next to nothing.
  piece.blend = before != nullptr;
  piece.bitstream = encode_picture(cut(frame, before, layout, piece.rect));
}

class Mux {
 public:
  Mux() : mux_(WebPMuxNew()) {
    if (mux_ == nullptr) throw ToolError("out of memory");
  }
  ~Mux() { WebPMuxDelete(mux_); }
  Mux(const Mux&) = delete;
  Mux& operator=(const Mux&) = delete;

  void check(WebPMuxError result) const {
    if (result != WEBP_MUX_OK)
      throw ToolError("cannot put the WebP together (libwebpmux error " + std::to_string(static_cast<int>(result)) +
                      ")");
  }
  WebPMux* get() const { return mux_; }

 private:
  WebPMux* mux_;
};

std::vector<std::uint8_t> assemble(const std::vector<Piece>& pieces, std::int64_t end_ms, ImageSize size, int plays) {
  Mux mux;
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const Piece& piece = pieces[k];
    const std::int64_t next_ms = k + 1 < pieces.size() ? pieces[k + 1].start_ms : end_ms;
    WebPMuxFrameInfo info{};
    info.bitstream = {piece.bitstream.data(), piece.bitstream.size()};
    info.x_offset = piece.rect.left;
    info.y_offset = piece.rect.top;
    info.duration = static_cast<int>(next_ms - piece.start_ms);
    info.id = WEBP_CHUNK_ANMF;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = piece.blend ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
    mux.check(WebPMuxPushFrame(mux.get(), &info, 0));
  }
  mux.check(WebPMuxSetCanvasSize(mux.get(), size.width, size.height));
  const WebPMuxAnimParams loop{kOpaque, plays};
  mux.check(WebPMuxSetAnimationParams(mux.get(), &loop));
  WebPData file;
  WebPDataInit(&file);
  mux.check(WebPMuxAssemble(mux.get(), &file));
  std::vector<std::uint8_t> bytes(file.bytes, file.bytes + file.size);
  WebPDataClear(&file);
  return bytes;
}

// The longest frame WebP can hold: 24 bits of milliseconds.
constexpr std::int64_t kLongestDurationMs = (1 << 24) - 1;

}  // namespace

std::int64_t frame_start_ms(std::size_t i) {
  const auto twice_ms = 2 * 1000 * static_cast<std::int64_t>(i) * kFrameRateDenominator;
  return (twice_ms + kFrameRateNumerator) / (2 * kFrameRateNumerator);
}

RecordingSummary write_webp(const std::filesystem::path& path, const Recording& recording, const FrameLayout& layout,
                            Overwrite overwrite, int plays) {
  if (recording.frames.empty()) throw ToolError("the run showed no frames; nothing was written");
  StopSignals stop;
  std::vector<Piece> pieces = plan_pieces(recording);
  const std::int64_t end_ms = frame_start_ms(recording.frames.size());
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const std::int64_t next_ms = k + 1 < pieces.size() ? pieces[k + 1].start_ms : end_ms;
    if (next_ms - pieces[k].start_ms > kLongestDurationMs) throw ToolError("a frame lasts longer than a WebP can hold");
  }
  work_in_parallel(pieces.size(), [&](std::size_t k) {
    const DisplayFrame* before = k == 0 ? nullptr : recording.frames[pieces[k - 1].frame].get();
    encode_piece(pieces[k], before, *recording.frames[pieces[k].frame], layout);
  });
  throw_if_stopped(stop);
  const std::vector<std::uint8_t> bytes = assemble(pieces, end_ms, layout.size(), plays);
  write_output(path, bytes, overwrite);
  return {bytes.size(), pieces.size()};
}

std::vector<std::uint8_t> encode_lossless_webp(ImageSize size, std::span<const std::uint8_t> rgb) {
  if (size.width <= 0 || size.height <= 0 ||
      rgb.size() != static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 3) {
    throw ToolError("internal error: image buffer does not match its size");
  }
  Picture picture{size, std::vector<std::uint32_t>(rgb.size() / 3)};
  for (std::size_t p = 0; p < picture.argb.size(); ++p) {
    picture.argb[p] = kOpaque | std::uint32_t{rgb[3 * p]} << 16 | std::uint32_t{rgb[3 * p + 1]} << 8 | rgb[3 * p + 2];
  }
  return encode_picture(picture);
}

}  // namespace relief::tool
