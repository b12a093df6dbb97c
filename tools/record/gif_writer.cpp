// GIF encoding through giflib.
#include "tools/record/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tools/cli/tool_support.h"
#include "tools/output/atomic_file.h"
#include "tools/record/gif_timing.h"
#include "tools/record/progress_bar.h"

namespace relief::tool {

namespace {

constexpr int kColourResolutionBits = 8;
constexpr SourceRect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};
constexpr std::array<std::uint8_t, 3> kLoopForever{1, 0, 0};  // sub-block 1: loop count 0

class GifFile {
 public:
  explicit GifFile(const AtomicFile& file) : target_(file.target().string()) {
    int error = 0;
    gif_ = EGifOpenFileName(file.temporary_path().c_str(), false, &error);
    if (gif_ == nullptr) fail(error);
    EGifSetGifVersion(gif_, true);
  }
  ~GifFile() {
    if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  }
  GifFile(const GifFile&) = delete;
  GifFile& operator=(const GifFile&) = delete;

  GifFileType* get() const { return gif_; }
  void check(int result) const {
    if (result == GIF_ERROR) fail(gif_->Error);
  }
  void close() {
    int error = 0;
    const int result = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (result == GIF_ERROR) fail(error);
  }

 private:
  [[noreturn]] void fail(int error) const {
    const bool system_error =
        error == E_GIF_ERR_OPEN_FAILED || error == E_GIF_ERR_WRITE_FAILED || error == E_GIF_ERR_CLOSE_FAILED;
    const char* reason = system_error ? std::strerror(errno) : GifErrorString(error);
    throw ToolError("cannot write '" + target_ + "': " + (reason != nullptr ? reason : "GIF error"));
  }

  std::string target_;
  GifFileType* gif_ = nullptr;
};

// What a viewer shows after the frames so far: one colour per source pixel.
class ShownPicture {
 public:
  // The smallest rectangle holding every pixel whose colour differs in `frame`.
  SourceRect changes_in(const Frame& frame) const {
    SourceRect rect{kScreenWidth, kScreenHeight, 0, 0};
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        if (!same_colour(frame, x, y)) {
          rect = {std::min(rect.left, x), std::min(rect.top, y), std::max(rect.right, x + 1),
                  std::max(rect.bottom, y + 1)};
        }
      }
    }
    // A frame always covers a pixel, even when nothing changed.
    if (rect.left >= rect.right) rect = {0, 0, 1, 1};
    return rect;
  }

  void show(const Frame& frame, SourceRect rect) {
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) {
        std::memcpy(colour_at(x, y), colour_in(frame, x, y), 3);
      }
    }
  }

 private:
  static const std::uint8_t* colour_in(const Frame& frame, int x, int y) {
    return &frame.colours[3 * std::size_t{frame.pixels[static_cast<std::size_t>(y * kScreenWidth + x)]}];
  }
  std::uint8_t* colour_at(int x, int y) { return &colours_[3 * static_cast<std::size_t>(y * kScreenWidth + x)]; }
  bool same_colour(const Frame& frame, int x, int y) const {
    return std::memcmp(&colours_[3 * static_cast<std::size_t>(y * kScreenWidth + x)], colour_in(frame, x, y), 3) == 0;
  }

  std::vector<std::uint8_t> colours_ = std::vector<std::uint8_t>(kScreenBytes * 3);
};

void put_loop_extension(GifFile& gif) {
  static constexpr char kApplication[] = "NETSCAPE2.0";
  gif.check(EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE));
  gif.check(EGifPutExtensionBlock(gif.get(), sizeof kApplication - 1, kApplication));
  gif.check(EGifPutExtensionBlock(gif.get(), kLoopForever.size(), kLoopForever.data()));
  gif.check(EGifPutExtensionTrailer(gif.get()));
}

void put_delay(GifFile& gif, int delay_cs) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next frame draws over this one
  control.UserInputFlag = false;
  control.DelayTime = delay_cs;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  std::array<GifByteType, 4> extension{};
  EGifGCBToExtension(&control, extension.data());
  gif.check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, extension.size(), extension.data()));
}

class ColourTable {
 public:
  ColourTable() : map_(GifMakeMapObject(kDacEntries, nullptr)) {
    if (map_ == nullptr) throw ToolError("out of memory");
  }
  ~ColourTable() { GifFreeMapObject(map_); }
  ColourTable(const ColourTable&) = delete;
  ColourTable& operator=(const ColourTable&) = delete;

  const ColorMapObject* of(const Frame& frame) {
    for (std::size_t i = 0; i < kDacEntries; ++i) {
      map_->Colors[i] = GifColorType{frame.colours[3 * i], frame.colours[3 * i + 1], frame.colours[3 * i + 2]};
    }
    return map_;
  }

 private:
  ColorMapObject* map_;
};

void put_frame(GifFile& gif, const Frame& frame, SourceRect changed, const FrameLayout& layout,
               ColourTable& colours, std::vector<GifPixelType>& line) {
  const OutputRect rect = layout.output_rect(changed);
  gif.check(EGifPutImageDesc(gif.get(), rect.left, rect.top, rect.width, rect.height, false, colours.of(frame)));
  line.resize(static_cast<std::size_t>(rect.width));
  for (int row = rect.top; row < rect.top + rect.height; ++row) {
    if (row == rect.top || layout.source_row(row) != layout.source_row(row - 1)) {
      layout.scale_index_row(frame, layout.source_row(row), changed.left, changed.right, line);
    }
    gif.check(EGifPutLine(gif.get(), line.data(), rect.width));
  }
}

}  // namespace

void write_gif(const std::filesystem::path& path, const Recording& recording, const FrameLayout& layout,
               Overwrite overwrite) {
  if (recording.frames.empty()) throw ToolError("the run showed no frames; nothing was written");
  StopSignals stop;
  AtomicFile file(path, overwrite);
  const std::vector<GifSlot> plan = plan_gif_slots(recording.frames);
  ProgressBar progress("writing " + path.filename().string(), plan.size());
  GifFile gif(file);
  gif.check(EGifPutScreenDesc(gif.get(), layout.size().width, layout.size().height, kColourResolutionBits, 0,
                              nullptr));
  put_loop_extension(gif);
  ShownPicture shown;
  ColourTable colours;
  std::vector<GifPixelType> line;
  for (std::size_t k = 0; k < plan.size(); ++k) {
    throw_if_stopped(stop);
    const Frame& frame = *recording.frames[plan[k].frame];
    // The first frame covers the whole picture: there is no background to show through.
    const SourceRect changed = k == 0 ? kWholeScreen : shown.changes_in(frame);
    if (plan[k].delay_cs > std::numeric_limits<std::uint16_t>::max()) {
      throw ToolError("a frame lasts longer than a GIF can hold");
    }
    put_delay(gif, plan[k].delay_cs);
    put_frame(gif, frame, changed, layout, colours, line);
    shown.show(frame, changed);
    progress.update(k + 1);
  }
  gif.close();
  throw_if_stopped(stop);
  file.commit();
}

}  // namespace relief::tool
