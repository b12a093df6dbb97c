// The page's maker: relief-tool convert's steps after decoding, run in a
// worker on the picture the browser decoded. The worker's script holds one
// MakerJob from relief_maker_new per picture and hands it back with every call.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "file_marks.h"
#include "png_decoding.h"
#include "tools/base/tool_error.h"
#include "tools/image/block_shrink.h"
#include "tools/image/orientation.h"
#include "tools/logo/logo_bytes.h"
#include "tools/logo/logo_core.h"

namespace {

using relief::tool::BlockShrinker;
using relief::tool::Fit;
using relief::tool::Orientation;
using relief::tool::Relief;
using relief::tool::RowOrder;

struct MakerJob {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // not premultiplied: the browser's decoding, or stb's of a PNG
  bool upright = true;             // the browser's decoding is turned upright already, stb's is as stored
  Orientation orientation = relief::tool::kUpright;
  RowOrder order = RowOrder::TopToBottom;
  std::vector<std::uint8_t> bin;
  relief::DacLevels pal{};
  std::string report;  // what convert says, one line each: "<kind>\t<text>"
};

// One row of the picture as the file stores it, from the pixels held: where
// the browser turned them upright, each stored pixel is found where the turn
// put it.
struct StoredRow {
  std::vector<relief::tool::RgbPixel> colours;
  std::vector<std::uint8_t> alpha;
  bool opaque = true;
};

void take_stored_row(const MakerJob& job, int stored_width, int y, StoredRow& row) {
  const Orientation turn = job.upright ? job.orientation : relief::tool::kUpright;
  const relief::tool::StoredLine line =
      relief::tool::stored_line(relief::tool::undoing(turn), y, job.width, job.height);
  const std::ptrdiff_t first = line.first;
  const std::ptrdiff_t step = line.step;
  const std::uint8_t* rgba = job.rgba.data();
  bool opaque = true;
  for (int x = 0; x < stored_width; ++x) {
    const std::uint8_t* pixel = rgba + 4 * (first + step * x);
    row.colours[static_cast<std::size_t>(x)] = relief::tool::pack_rgb(pixel[0], pixel[1], pixel[2]);
    row.alpha[static_cast<std::size_t>(x)] = pixel[3];
    opaque = opaque && pixel[3] == 255;
  }
  row.opaque = opaque;
}

// Whether the pixels held are the stored picture turned a quarter.
bool turned_by_the_browser(const MakerJob& job) { return job.upright && relief::tool::turns_a_quarter(job.orientation); }

// The picture as relief-tool's reader leaves it: for a PNG or a JPEG,
// averaged down in blocks of the stored picture to the least size the fit
// needs, then turned upright; each colour composited over black, the alpha
// beside it, and no alpha at all where everything is opaque.
relief::tool::Picture picture_of(const MakerJob& job, std::string_view format, Fit fit) {
  const bool shrinks = format == "JPEG" || format == "PNG";
  const Orientation orientation = shrinks ? job.orientation : relief::tool::kUpright;
  const bool turned = shrinks && turned_by_the_browser(job);
  const int stored_width = turned ? job.height : job.width;
  const int stored_height = turned ? job.width : job.height;
  const relief::tool::LeastScale least = [fit](int width, int height) {
    return relief::tool::least_scale_for(width, height, fit);
  };
  const int factor = shrinks ? relief::tool::shrink_factor(least, stored_width, stored_height, orientation, job.order) : 1;
  BlockShrinker shrinker(stored_width, stored_height, factor);
  StoredRow row{std::vector<relief::tool::RgbPixel>(static_cast<std::size_t>(stored_width)),
                std::vector<std::uint8_t>(static_cast<std::size_t>(stored_width))};
  for (int y = 0; y < stored_height; ++y) {
    take_stored_row(job, stored_width, y, row);
    shrinker.add(row.colours.data(), row.opaque ? nullptr : row.alpha.data());
  }
  relief::tool::Picture picture = shrinker.finish();
  picture.format = std::string(format);
  relief::tool::make_upright(picture, orientation);
  return picture;
}

Fit fit_named(std::string_view name) {
  for (const Fit fit : {Fit::Contain, Fit::Cover, Fit::Stretch}) {
    if (relief::tool::fit_name(fit) == name) return fit;
  }
  throw relief::tool::UsageError("fit must be contain, cover or stretch, not '" + std::string(name) + "'");
}

Relief relief_named(std::string_view name) {
  for (const Relief relief : {Relief::Auto, Relief::Bevel, Relief::Soft, Relief::None}) {
    if (relief::tool::relief_name(relief) == name) return relief;
  }
  throw relief::tool::UsageError("relief must be auto, bevel, soft or none, not '" + std::string(name) + "'");
}

std::optional<std::string> given(const char* text) {
  if (text == nullptr || *text == '\0') return std::nullopt;
  return std::string(text);
}

void take_marks(MakerJob& job, std::span<const std::uint8_t> file) {
  if (relief::page::is_png(file)) {
    job.orientation = relief::page::png_orientation(file);
    job.order = relief::page::png_interlaced(file) ? RowOrder::WholeAtOnce : RowOrder::TopToBottom;
  } else {
    job.orientation = relief::page::jpeg_orientation(file);
  }
}

void add_line(std::string& report, std::string_view kind, std::string_view text) {
  report.append(kind).append("\t").append(text).append("\n");
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE MakerJob* relief_maker_new(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto* job = new MakerJob();
  job->width = width;
  job->height = height;
  job->rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  return job;
}

// A PNG's file, decoded here: on failure the job has no pixels and the
// report's "error" line says why.
EMSCRIPTEN_KEEPALIVE MakerJob* relief_maker_from_png(const std::uint8_t* file, int size) {
  auto* job = new MakerJob();
  std::string error;
  // As many pixels as relief-tool holds decoded.
  constexpr std::uint64_t kMostPixels = 40'000'000;
  std::optional<relief::page::DecodedPng> png =
      relief::page::decode_png({file, static_cast<std::size_t>(std::max(size, 0))}, kMostPixels, error);
  if (!png) {
    add_line(job->report, "error", "it is a damaged or truncated PNG (" + error + ")");
    return job;
  }
  job->width = png->width;
  job->height = png->height;
  job->rgba = std::move(png->rgba);
  job->upright = false;
  take_marks(*job, {file, static_cast<std::size_t>(size)});
  return job;
}

// The file's first bytes (a PNG's up to its pixels), for what the browser's
// decoding does not say: the EXIF orientation that it turned the pixels by
// (relief-tool shrinks before it turns), and whether a PNG is interlaced.
EMSCRIPTEN_KEEPALIVE void relief_maker_marks(MakerJob* job, const std::uint8_t* head, int size) {
  const std::span<const std::uint8_t> bytes(head, static_cast<std::size_t>(std::max(size, 0)));
  take_marks(*job, bytes);
}

// The size the file declares, as relief-tool says it: before the EXIF turn.
EMSCRIPTEN_KEEPALIVE int relief_maker_width(MakerJob* job) { return turned_by_the_browser(*job) ? job->height : job->width; }
EMSCRIPTEN_KEEPALIVE int relief_maker_height(MakerJob* job) { return turned_by_the_browser(*job) ? job->width : job->height; }

// A file for the PNG to be copied to; freed by relief_maker_from_png's caller.
EMSCRIPTEN_KEEPALIVE std::uint8_t* relief_maker_buffer(int size) { return new std::uint8_t[static_cast<std::size_t>(std::max(size, 1))]; }
EMSCRIPTEN_KEEPALIVE void relief_maker_free_buffer(std::uint8_t* buffer) { delete[] buffer; }

EMSCRIPTEN_KEEPALIVE std::uint8_t* relief_maker_rgba(MakerJob* job) { return job->rgba.data(); }

// 0 when the pair is made, 1 when the choices or the picture are refused
// (the report's "error" line says why). A relief width that is not a number
// is none; `format` is the file's, "PNG", "JPEG" or another.
EMSCRIPTEN_KEEPALIVE int relief_maker_make(MakerJob* job, const char* fit, const char* relief, double relief_width,
                                           const char* ramp, const char* background, const char* format) {
  job->report.clear();
  try {
    relief::tool::LogoChoices choices;
    choices.fit = fit_named(fit);
    choices.relief = relief_named(relief);
    if (!std::isnan(relief_width)) choices.relief_width = relief_width;
    choices.ramp = given(ramp);
    choices.background = given(background);
    relief::tool::Picture picture = picture_of(*job, format, choices.fit);
    for (const std::string& step : picture.steps) add_line(job->report, "read", step);
    const relief::tool::MadeLogo made = relief::tool::make_logo(std::move(picture), choices);
    relief::tool::LogoPairBytes pair = relief::tool::logo_pair_bytes(made.logo.pixels, made.logo.levels);
    job->bin = std::move(pair.picture);
    job->pal = pair.palette;
    if (made.transparency) add_line(job->report, "transparency", "composited " + *made.transparency);
    for (const std::string& line : relief::tool::placement_lines(made.placement, choices.fit))
      add_line(job->report, "placement", line);
    add_line(job->report, "relief", relief::tool::relief_description(made.relief));
    for (const std::string& warning : made.warnings) add_line(job->report, "warning", warning);
    return 0;
  } catch (const relief::tool::ToolError& error) {
    add_line(job->report, "error", error.what());
  } catch (const std::bad_alloc&) {
    add_line(job->report, "error", "the picture needs more memory than the page has");
  }
  return 1;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* relief_maker_bin(MakerJob* job) { return job->bin.data(); }
EMSCRIPTEN_KEEPALIVE int relief_maker_bin_size(MakerJob* job) { return static_cast<int>(job->bin.size()); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* relief_maker_pal(MakerJob* job) { return job->pal.data(); }
EMSCRIPTEN_KEEPALIVE const char* relief_maker_report(MakerJob* job) { return job->report.c_str(); }
EMSCRIPTEN_KEEPALIVE void relief_maker_delete(MakerJob* job) { delete job; }

}  // extern "C"
