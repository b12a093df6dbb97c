// GIF encoding: this file decides what each image holds (its rectangle, its
// colour table, which pixels are transparent); giflib does the LZW. Images
// are encoded into memory, several ways each and all at once, and the
// smallest of each is written.
#include "tools/record/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/base/tool_errors.h"
#include "tools/cli/output_target.h"
#include "tools/output/atomic_file.h"
#include "tools/record/gif_timing.h"
#include "tools/record/parallel_work.h"

namespace relief::tool {

namespace {

constexpr int kColourResolutionBits = 8;
constexpr int kLargestTable = 256;
constexpr SourceRect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};
constexpr std::uint8_t kTrailer = 0x3B;

// A colour as 0xRRGGBB: entries of equal colour are one colour to a viewer.
using ColourKey = std::uint32_t;
using FrameKeys = std::array<ColourKey, kDacEntries>;

FrameKeys colour_keys(const DisplayFrame& frame) {
  FrameKeys keys{};
  for (std::size_t i = 0; i < kDacEntries; ++i) {
    keys[i] = ColourKey{frame.colours[3 * i]} << 16 | ColourKey{frame.colours[3 * i + 1]} << 8 |
              ColourKey{frame.colours[3 * i + 2]};
  }
  return keys;
}

// giflib writing into memory, so that the ways to encode an image can be compared.
class GifBytes {
 public:
  GifBytes() {
    int error = 0;
    gif_ = EGifOpen(&bytes_, append, &error);
    if (gif_ == nullptr) throw ToolError(std::string("cannot encode a GIF: ") + GifErrorString(error));
    EGifSetGifVersion(gif_, true);
  }
  ~GifBytes() { EGifCloseFile(gif_, nullptr); }
  GifBytes(const GifBytes&) = delete;
  GifBytes& operator=(const GifBytes&) = delete;

  GifFileType* get() const { return gif_; }
  void check(int result) const {
    if (result == GIF_ERROR) {
      const char* reason = GifErrorString(gif_->Error);
      throw ToolError(std::string("cannot encode a GIF: ") + (reason != nullptr ? reason : "GIF error"));
    }
  }
  std::size_t size() const { return bytes_.size(); }
  // What giflib has written since byte `start`; an image is complete once its last line is in.
  std::vector<std::uint8_t> bytes_from(std::size_t start) const {
    return {bytes_.begin() + static_cast<std::ptrdiff_t>(start), bytes_.end()};
  }

 private:
  static int append(GifFileType* gif, const GifByteType* data, int length) {
    auto& bytes = *static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    bytes.insert(bytes.end(), data, data + length);
    return length;
  }

  std::vector<std::uint8_t> bytes_;
  GifFileType* gif_ = nullptr;
};

// A colour table: its colours, padded with black to a power of two, and the
// entry left free for transparency, if any.
struct ColourTable {
  std::vector<ColourKey> colours;
  int transparent = NO_TRANSPARENT_COLOR;

  // `colours` and, when asked, one more entry for transparency.
  static ColourTable of(std::vector<ColourKey> colours, bool with_transparent) {
    ColourTable table{std::move(colours), NO_TRANSPARENT_COLOR};
    if (with_transparent) {
      table.transparent = static_cast<int>(table.colours.size());
      table.colours.push_back(0);
    }
    return table;
  }
  bool fits() const { return colours.size() <= kLargestTable; }
  // The entry of `key`, or -1.
  int find(ColourKey key) const {
    const auto end = colours.begin() +
                     (transparent == NO_TRANSPARENT_COLOR ? static_cast<std::ptrdiff_t>(colours.size()) : transparent);
    const auto found = std::find(colours.begin(), end, key);
    return found == end ? -1 : static_cast<int>(found - colours.begin());
  }
};

class GifColourMap {
 public:
  explicit GifColourMap(const ColourTable& table) {
    int count = 2;
    while (count < static_cast<int>(table.colours.size())) count *= 2;
    map_ = GifMakeMapObject(count, nullptr);
    if (map_ == nullptr) throw ToolError("out of memory");
    for (std::size_t i = 0; i < table.colours.size(); ++i) {
      const ColourKey key = table.colours[i];
      map_->Colors[i] = GifColorType{static_cast<GifByteType>(key >> 16), static_cast<GifByteType>(key >> 8),
                                     static_cast<GifByteType>(key)};
    }
  }
  ~GifColourMap() { GifFreeMapObject(map_); }
  GifColourMap(const GifColourMap&) = delete;
  GifColourMap& operator=(const GifColourMap&) = delete;

  const ColorMapObject* get() const { return map_; }

 private:
  ColorMapObject* map_;
};

// What image k paints over image k - 1, at source resolution.
struct Change {
  SourceRect rect;
  std::vector<bool> changed;          // per pixel of the rectangle, row by row
  std::vector<ColourKey> all_used;    // the colours in the rectangle
  std::vector<ColourKey> changed_to;  // the colours of the changed pixels
};

void add_colour(std::vector<ColourKey>& colours, std::array<bool, kDacEntries>& seen, const FrameKeys& keys,
                std::uint8_t index) {
  if (seen[index]) return;
  seen[index] = true;
  if (std::find(colours.begin(), colours.end(), keys[index]) == colours.end()) colours.push_back(keys[index]);
}

Change change_between(const DisplayFrame* before, const DisplayFrame& frame) {
  const FrameKeys now = colour_keys(frame);
  const FrameKeys was = before != nullptr ? colour_keys(*before) : FrameKeys{};
  const auto differs = [&](std::size_t p) {
    return before == nullptr || was[before->pixels[p]] != now[frame.pixels[p]];
  };
  const SourceRect rect = before != nullptr ? changed_rect(*before, frame) : kWholeScreen;
  Change change{rect, {}, {}, {}};
  std::array<bool, kDacEntries> in_all{};
  std::array<bool, kDacEntries> in_changed{};
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      const auto p = static_cast<std::size_t>(y * kScreenWidth + x);
      const bool changed = differs(p);
      change.changed.push_back(changed);
      add_colour(change.all_used, in_all, now, frame.pixels[p]);
      if (changed) add_colour(change.changed_to, in_changed, now, frame.pixels[p]);
    }
  }
  return change;
}

// The table for the images while the first image's palette holds: every
// colour they use, with an entry for transparency when there is room.
ColourTable global_table(std::span<const GifSlot> plan, std::span<const Change> changes, const Recording& recording) {
  const DisplayFrame& first = *recording.frames[plan[0].frame];
  std::vector<ColourKey> colours;
  for (std::size_t k = 0; k < plan.size() && recording.frames[plan[k].frame]->colours == first.colours; ++k) {
    for (const ColourKey key : changes[k].all_used) {
      if (std::find(colours.begin(), colours.end(), key) == colours.end()) colours.push_back(key);
    }
  }
  const bool room = colours.size() < kLargestTable;
  return ColourTable::of(std::move(colours), room);
}

bool holds_all(const ColourTable& table, std::span<const ColourKey> colours) {
  return std::all_of(colours.begin(), colours.end(), [&](ColourKey key) { return table.find(key) >= 0; });
}

// One way to encode an image: a table of its own or the global one, and whether unchanged pixels are transparent.
struct Encoding {
  const ColourTable* table;
  bool own_table;
  bool transparent;
};

std::vector<std::uint8_t> source_indices(const DisplayFrame& frame, const Change& change, const Encoding& encoding) {
  const FrameKeys keys = colour_keys(frame);
  std::array<std::uint8_t, kDacEntries> entry_of{};
  for (std::size_t i = 0; i < kDacEntries; ++i) {
    entry_of[i] = static_cast<std::uint8_t>(std::max(0, encoding.table->find(keys[i])));
  }
  std::vector<std::uint8_t> indices;
  indices.reserve(change.changed.size());
  std::size_t n = 0;
  for (int y = change.rect.top; y < change.rect.bottom; ++y) {
    for (int x = change.rect.left; x < change.rect.right; ++x, ++n) {
      const std::uint8_t pixel = frame.pixels[static_cast<std::size_t>(y * kScreenWidth + x)];
      indices.push_back(encoding.transparent && !change.changed[n]
                            ? static_cast<std::uint8_t>(encoding.table->transparent)
                            : entry_of[pixel]);
    }
  }
  return indices;
}

void put_delay(const GifBytes& gif, int delay_cs, int transparent) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;  // the next image draws over this one
  control.UserInputFlag = false;
  control.DelayTime = delay_cs;
  control.TransparentColor = transparent;
  std::array<GifByteType, 4> extension{};
  EGifGCBToExtension(&control, extension.data());
  gif.check(EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, extension.size(), extension.data()));
}

// The image's bytes as they go into the file: its delay, its description, its table if it has one, its LZW data.
std::vector<std::uint8_t> encode_image(const DisplayFrame& frame, const Change& change, const Encoding& encoding,
                                       const GifColourMap& global, int delay_cs, const FrameLayout& layout) {
  const std::vector<std::uint8_t> indices = source_indices(frame, change, encoding);
  GifBytes gif;
  // The global table sets the LZW code size of images that have no table of their own.
  gif.check(
      EGifPutScreenDesc(gif.get(), layout.size().width, layout.size().height, kColourResolutionBits, 0, global.get()));
  const std::size_t start = gif.size();
  put_delay(gif, delay_cs, encoding.transparent ? encoding.table->transparent : NO_TRANSPARENT_COLOR);
  const OutputRect rect = layout.output_rect(change.rect);
  const std::optional<GifColourMap> own =
      encoding.own_table ? std::optional<GifColourMap>(std::in_place, *encoding.table) : std::nullopt;
  gif.check(
      EGifPutImageDesc(gif.get(), rect.left, rect.top, rect.width, rect.height, false, own ? own->get() : nullptr));
  const int source_width = change.rect.right - change.rect.left;
  std::vector<GifPixelType> line(static_cast<std::size_t>(rect.width));
  for (int row = rect.top; row < rect.top + rect.height; ++row) {
    const int y = layout.source_row(row);
    if (row == rect.top || y != layout.source_row(row - 1)) {
      const std::uint8_t* source = &indices[static_cast<std::size_t>((y - change.rect.top) * source_width)];
      auto next = line.begin();
      for (int x = 0; x < source_width; ++x) next = std::fill_n(next, layout.scale(), source[x]);
    }
    gif.check(EGifPutLine(gif.get(), line.data(), rect.width));
  }
  return gif.bytes_from(start);
}

// The smallest of the ways that fit: an own table of every colour in the
// rectangle, or of the changed pixels' colours with the rest transparent, or
// the global table in either way. The first image has nothing to show through.
std::vector<std::uint8_t> smallest_image(const DisplayFrame& frame, const Change& change, bool first,
                                         const ColourTable& global, const GifColourMap& global_map, int delay_cs,
                                         const FrameLayout& layout) {
  const ColourTable opaque = ColourTable::of(change.all_used, false);
  const ColourTable see_through = ColourTable::of(change.changed_to, true);
  std::vector<Encoding> ways{{&opaque, true, false}};
  if (!first && see_through.fits()) ways.push_back({&see_through, true, true});
  if (holds_all(global, change.all_used)) ways.push_back({&global, false, false});
  if (!first && global.transparent != NO_TRANSPARENT_COLOR && holds_all(global, change.changed_to)) {
    ways.push_back({&global, false, true});
  }
  std::vector<std::uint8_t> best;
  for (const Encoding& way : ways) {
    std::vector<std::uint8_t> bytes = encode_image(frame, change, way, global_map, delay_cs, layout);
    if (best.empty() || bytes.size() < best.size()) best = std::move(bytes);
  }
  return best;
}

// Viewers play a GIF once more than its loop count says, and once without one.
void put_loop_extension(const GifBytes& gif, int plays) {
  if (plays == 1) return;
  static constexpr char kApplication[] = "NETSCAPE2.0";
  const int repeats = plays == 0 ? 0 : plays - 1;
  const std::array<std::uint8_t, 3> loop{1, static_cast<std::uint8_t>(repeats & 0xFF),
                                         static_cast<std::uint8_t>(repeats >> 8)};  // sub-block 1: the count
  gif.check(EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE));
  gif.check(EGifPutExtensionBlock(gif.get(), sizeof kApplication - 1, kApplication));
  gif.check(EGifPutExtensionBlock(gif.get(), loop.size(), loop.data()));
  gif.check(EGifPutExtensionTrailer(gif.get()));
}

// The header, the screen with its global table, and the loop.
std::vector<std::uint8_t> file_start(const GifColourMap& global, const FrameLayout& layout, int plays) {
  GifBytes gif;
  gif.check(
      EGifPutScreenDesc(gif.get(), layout.size().width, layout.size().height, kColourResolutionBits, 0, global.get()));
  put_loop_extension(gif, plays);
  return gif.bytes_from(0);
}

}  // namespace

RecordingSummary write_gif(const std::filesystem::path& path, const Recording& recording, const FrameLayout& layout,
                           Overwrite overwrite, int plays) {
  if (recording.frames.empty()) throw ToolError("the run showed no frames; nothing was written");
  StopSignals stop;
  const std::vector<GifSlot> plan = plan_gif_slots(recording.frames);
  for (const GifSlot& slot : plan) {
    if (slot.delay_cs > std::numeric_limits<std::uint16_t>::max()) {
      throw ToolError("a frame lasts longer than a GIF can hold");
    }
  }
  // What a viewer shows after image k - 1 is that image's frame, exactly, so images are independent.
  std::vector<Change> changes(plan.size());
  work_in_parallel(plan.size(), [&](std::size_t k) {
    changes[k] =
        change_between(k == 0 ? nullptr : recording.frames[plan[k - 1].frame].get(), *recording.frames[plan[k].frame]);
  });
  throw_if_stopped(stop);
  const ColourTable global = global_table(plan, changes, recording);
  const GifColourMap global_map(global);
  std::vector<std::vector<std::uint8_t>> images(plan.size());
  work_in_parallel(plan.size(), [&](std::size_t k) {
    images[k] = smallest_image(*recording.frames[plan[k].frame], changes[k], k == 0, global, global_map,
                               plan[k].delay_cs, layout);
  });
  throw_if_stopped(stop);
  std::vector<std::uint8_t> bytes = file_start(global_map, layout, plays);
  for (const std::vector<std::uint8_t>& image : images) bytes.insert(bytes.end(), image.begin(), image.end());
  bytes.push_back(kTrailer);
  write_output(path, bytes, overwrite);
  return {bytes.size(), plan.size()};
}

}  // namespace relief::tool
