// relief-tool record --out FILE [--dir DIR] [--scale N] [--no-aspect]
// [--fps N] [--rating N] [--machine MODEL]: the format comes from the file name.
#include "tools/commands/record_command.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tools/base/tool_errors.h"
#include "tools/commands/picture_options.h"
#include "tools/record/frame_png.h"
#include "tools/record/gif_writer.h"
#include "tools/record/video_encoder.h"
#include "tools/record/webp_writer.h"

namespace relief::tool {

namespace {

struct RecordOptions {
  std::string out;
  IntroRun run;
  PictureOptions picture;
  std::optional<int> fps;
  Overwrite overwrite = Overwrite::Refuse;
};

constexpr int kDefaultVideoScale = 2;

// "1.4 MB", "874 kB", "812 bytes": decimal units, as file managers show them.
std::string size_in_words(std::uint64_t bytes) {
  char text[32];
  if (bytes >= 1'000'000) {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  } else if (bytes >= 1'000) {
    std::snprintf(text, sizeof text, "%.0f kB", static_cast<double>(bytes) / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  }
  return text;
}

void say_what_was_written(const std::string& out, const Recording& recording, const RecordingSummary& written) {
  if (isatty(STDERR_FILENO) != 1) return;
  const double seconds = static_cast<double>(recording.frames.size()) * kFrameRateDenominator / kFrameRateNumerator;
  std::fprintf(stderr, "wrote %s: %s, %zu frames for %zu retraces (%.2f s), speed rating %d\n", out.c_str(),
               size_in_words(written.bytes).c_str(), written.frames, recording.frames.size(), seconds,
               recording.speed_rating);
}

// Checks the output's name and options before anything runs, and says how to write it.
std::function<RecordingSummary(const Recording&)> writer_for(const RecordOptions& options) {
  const std::filesystem::path out = options.out;
  const std::string extension = lowercase_extension(out);
  const PictureOptions& picture = options.picture;
  const Overwrite overwrite = options.overwrite;
  if (options.fps && !video_format_for(out)) {
    throw UsageError("--fps is for video (.mp4, .webm, .mkv); '" + options.out + "' is not one");
  }
  if (extension == ".gif") {
    refuse_existing_output(out, overwrite);
    return [out, layout = picture.layout(), overwrite](const Recording& recording) {
      return write_gif(out, recording, layout, overwrite);
    };
  }
  if (extension == ".webp") {
    refuse_existing_output(out, overwrite);
    return [out, layout = picture.layout(), overwrite](const Recording& recording) {
      return write_webp(out, recording, layout, overwrite);
    };
  }
  if (extension == ".png") {
    const std::optional<FramePattern> pattern = FramePattern::parse(options.out);
    if (!pattern) {
      throw UsageError("'" + options.out +
                       "' needs a frame number, as in frames/%04d.png (for one frame use 'relief-tool screenshot')");
    }
    refuse_existing_output(pattern->name_for(1), overwrite);
    return [pattern = *pattern, layout = picture.layout(), overwrite](const Recording& recording) {
      return write_png_frames(pattern, recording, layout, overwrite);
    };
  }
  if (const std::optional<VideoFormat> format = video_format_for(out)) {
    const VideoShape shape{picture.scale.value_or(kDefaultVideoScale), !picture.no_aspect, options.fps};
    if (shape.scale % 2 != 0) throw UsageError("video needs an even --scale (2, 4, 6 or 8)");
    refuse_existing_output(out, overwrite);
    return [out, format = *format, shape, overwrite](const Recording& recording) {
      return write_video(out, format, recording, shape, overwrite);
    };
  }

  throw UsageError("cannot tell the format of '" + options.out +
                   "': use .gif, .webp, .png with a frame number (frames/%04d.png), .mp4, .webm or .mkv");
}

void run_record(const RecordOptions& options) {
  // Held from the start: a stop at any moment, the headless run included,
  // ends the command with nothing written.
  StopSignals stop;
  const auto write = writer_for(options);
  const Recording recording = record_intro(options.run);
  const RecordingSummary written = write(recording);
  say_what_was_written(options.out, recording, written);
}

}  // namespace

void add_record_command(CLI::App& app) {
  auto options = std::make_shared<RecordOptions>();
  CLI::App* record = app.add_subcommand(
      "record",
      "Record the intro as a looping GIF or WebP, numbered PNG frames (%04d in the name) or a .mp4/.webm/.mkv video");
  record->add_option("--out", options->out, "Output file: .gif, .webp, frames/%04d.png, .mp4, .webm or .mkv")
      ->type_name("FILE")
      ->required();
  add_run_options(*record, options->run, true);
  add_picture_options(*record, options->picture);
  record->get_option("--scale")->description(
      "Whole-number scale, 1 to 8 (default 1; video: 2). Video takes an even scale (2, 4, 6, 8): it keeps "
      "colour per 2 x 2 block, and an even scale keeps each block within one column of the screen; 640 x 480 "
      "at 2, 1280 x 960 at 4");
  record
      ->add_option("--fps", options->fps,
                   "Video only: 60, 50 or 30 frames a second instead of the true 70.086; each frame shows the "
                   "retrace on screen at its moment, so the retraces between are never seen (at 60, about one in "
                   "seven)")
      ->type_name("N")
      ->check(CLI::IsMember({30, 50, 60}));
  add_output_force_option(*record, options->overwrite);
  record->callback([options] { run_record(*options); });
}

}  // namespace relief::tool
