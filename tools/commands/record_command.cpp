// relief-tool record --out FILE [--dir DIR] [--scale N] [--no-aspect]
// [--rating N] [--machine MODEL]: the format comes from the file name.
#include "tools/commands/record_command.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "tools/cli/command_options.h"
#include "tools/cli/tool_support.h"
#include "tools/record/frame_png.h"
#include "tools/record/gif_writer.h"
#include "tools/record/video_encoder.h"

namespace relief::tool {

namespace {

struct RecordOptions {
  std::string out;
  IntroRun run;
  PictureOptions picture;
  Overwrite overwrite = Overwrite::Refuse;
};

constexpr int kDefaultVideoScale = 2;

void say_what_was_written(const std::string& out, const Recording& recording) {
  if (isatty(STDERR_FILENO) != 1) return;
  const double seconds = static_cast<double>(recording.frames.size()) * kFrameRateDenominator / kFrameRateNumerator;
  std::fprintf(stderr, "wrote %s: %zu frames (%.2f s), speed rating %d\n", out.c_str(), recording.frames.size(),
               seconds, recording.speed_rating);
}

// Checks the output's name and options before anything runs, and says how to write it.
std::function<void(const Recording&)> writer_for(const RecordOptions& options) {
  const std::filesystem::path out = options.out;
  const std::string extension = lowercase_extension(out);
  const PictureOptions& picture = options.picture;
  const Overwrite overwrite = options.overwrite;
  if (extension == ".gif") {
    refuse_existing_output(out, overwrite);
    return [out, layout = picture.layout(), overwrite](const Recording& recording) {
      write_gif(out, recording, layout, overwrite);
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
      write_png_frames(pattern, recording, layout, overwrite);
    };
  }
  if (const std::optional<VideoFormat> format = video_format_for(out)) {
    const int scale = picture.scale.value_or(kDefaultVideoScale);
    if (scale % 2 != 0) throw UsageError("video needs an even --scale (2, 4, 6 or 8)");
    refuse_existing_output(out, overwrite);
    return [out, format = *format, scale, keep_aspect = !picture.no_aspect, overwrite](const Recording& recording) {
      write_video(out, format, recording, scale, keep_aspect, overwrite);
    };
  }
  throw UsageError("cannot tell the format of '" + options.out +
                   "': use .gif, .png with a frame number (frames/%04d.png), .mp4, .webm or .mkv");
}

void run_record(const RecordOptions& options) {
  // Held from the start: a stop at any moment, the headless run included,
  // ends the command with nothing written.
  StopSignals stop;
  const auto write = writer_for(options);
  const Recording recording = record_intro(options.run);
  write(recording);
  say_what_was_written(options.out, recording);
}

}  // namespace

void add_record_command(CLI::App& app) {
  auto options = std::make_shared<RecordOptions>();
  CLI::App* record = app.add_subcommand(
      "record", "Record the intro as a looping GIF, numbered PNG frames (%04d in the name) or a .mp4/.webm/.mkv video");
  record->add_option("--out", options->out, "Output file: .gif, frames/%04d.png, .mp4, .webm or .mkv")
      ->type_name("FILE")
      ->required();
  add_run_options(*record, options->run, true);
  add_picture_options(*record, options->picture);
  add_output_force_option(*record, options->overwrite);
  record->callback([options] { run_record(*options); });
}

}  // namespace relief::tool
