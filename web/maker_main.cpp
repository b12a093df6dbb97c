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

#include "tools/base/tool_error.h"
#include "tools/logo/logo_bytes.h"
#include "tools/logo/logo_core.h"
#include "png_decoding.h"

namespace {

using relief::tool::Fit;
using relief::tool::Relief;

struct MakerJob {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // the browser's decoding, not premultiplied
  std::vector<std::uint8_t> bin;
  relief::DacLevels pal{};
  std::string report;  // what convert says, one line each: "<kind>\t<text>"
};

// As a PNG reader keeps it: each colour composited over black, the alpha
// beside it, and no alpha at all where everything is opaque.
relief::tool::Picture picture_of(const MakerJob& job) {
  relief::tool::Picture picture;
  picture.width = job.width;
  picture.height = job.height;
  picture.file_width = job.width;
  picture.file_height = job.height;
  const std::size_t count = job.rgba.size() / 4;
  picture.pixels.resize(count);
  bool opaque = true;
  for (std::size_t i = 0; i < count; ++i) opaque = opaque && job.rgba[4 * i + 3] == 255;
  if (!opaque) picture.alpha.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* pixel = &job.rgba[4 * i];
    const unsigned alpha = pixel[3];
    const auto over_black = [alpha](std::uint8_t channel) {
      return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
    };
    picture.pixels[i] = relief::tool::pack_rgb(over_black(pixel[0]), over_black(pixel[1]), over_black(pixel[2]));
    if (!opaque) picture.alpha[i] = pixel[3];
  }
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

// relief-tool reads a picture at the least size the fit needs: a JPEG in
// whole eighths in the DCT, a PNG averaged down by a whole factor. The page
// has it whole, so from there on its pair may differ by a few levels.
bool read_smaller_by_the_tool(std::string_view format, int width, int height, Fit fit) {
  const double least = relief::tool::least_scale_for(width, height, fit);
  if (format == "JPEG") return std::ceil(least * 8 - 1e-9) < 8;
  if (format == "PNG") return least < 1 && std::floor(1 / least + 1e-9) >= 2;
  return false;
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
  return job;
}

EMSCRIPTEN_KEEPALIVE int relief_maker_width(MakerJob* job) { return job->width; }
EMSCRIPTEN_KEEPALIVE int relief_maker_height(MakerJob* job) { return job->height; }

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
    const relief::tool::MadeLogo made = relief::tool::make_logo(picture_of(*job), choices);
    relief::tool::LogoPairBytes pair = relief::tool::logo_pair_bytes(made.logo.pixels, made.logo.levels);
    job->bin = std::move(pair.picture);
    job->pal = pair.palette;
    if (made.transparency) add_line(job->report, "transparency", "composited " + *made.transparency);
    for (const std::string& line : relief::tool::placement_lines(made.placement, choices.fit))
      add_line(job->report, "placement", line);
    add_line(job->report, "relief", relief::tool::relief_description(made.relief));
    for (const std::string& warning : made.warnings) add_line(job->report, "warning", warning);
    if (read_smaller_by_the_tool(format, job->width, job->height, choices.fit)) {
      add_line(job->report, "note",
               "relief-tool convert decodes a " + std::string(format) +
                   " this large at a reduced size, so its pair may differ from this one by up to 8 levels");
    }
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
