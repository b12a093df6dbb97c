// relief-tool record --out FILE [--dir DIR] [--scale N | --size WxH] [--no-aspect]
// [--from T] [--to T] [--fps N] [--codec C] [--crf N] [--loop N] [--format F]
// [--rating N] [--machine MODEL] [--force] [-q]: the format comes from the file name.
#include "tools/commands/record_command.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tools/base/tool_errors.h"
#include "tools/cli/command_line.h"
#include "tools/cli/completion_hints.h"
#include "tools/cli/output_target.h"
#include "tools/commands/picture_options.h"
#include "tools/record/frame_png.h"
#include "tools/record/gif_writer.h"
#include "tools/record/retrace_time.h"
#include "tools/record/video_encoder.h"
#include "tools/record/webp_writer.h"

namespace relief::tool {

namespace {

// Records a headless run of the intro as a GIF, WebP, numbered PNG frames or a video. Parsing
// fills a shared RecordOptions, and run_record then works in a fixed order: writer_for checks the
// name and the options and returns a function that holds the settings for writing, the intro runs,
// the recording is cut to --from and --to, and that function writes it. Choosing the writer first
// means that a wrong option is refused before the run rather than after it. The summary it returns
// feeds the closing report.
struct RecordOptions {
  std::string out;
  IntroRun run;
  PictureOptions picture;
  std::optional<int> fps;
  std::optional<std::string> size;
  std::optional<std::string> codec;
  std::optional<int> crf;
  int plays = 0;
  std::optional<std::string> from;
  std::optional<std::string> to;
  std::optional<std::string> format;  // with --out - alone
  Overwrite overwrite = Overwrite::Refuse;
  Reports reports;
};

// Used for video when --scale is not given, while the other formats start from layout()'s 1. It
// must be even, or writer_for would refuse a video without --scale.
constexpr int kDefaultVideoScale = 2;
// Sides of a --size frame: from a quarter of the screen to 8K.
constexpr int kSmallestSide = 80;
constexpr int kLargestSide = 8192;

// Completes writer_for's message for a name whose format it cannot tell.
const char* const kFormats = ".gif, .webp, .png with a frame number (frames/%04d.png), .mp4, .webm or .mkv";

// "1920x1080": even sides, as video's 2 x 2 colour blocks need.
ImageSize size_named(const std::string& text) {
  // Both numbers start at 0 and from_chars leaves them so when it reads no digits or a number too
  // large. "x1080" therefore passes the position tests with width 0 and is refused below as under
  // 80. Comparing the end positions refuses trailing text, as in "1920x1080p".
  const std::size_t by = text.find('x');
  ImageSize size{0, 0};
  const char* end = text.data() + text.size();
  const bool read = by != std::string::npos &&
                    std::from_chars(text.data(), text.data() + by, size.width).ptr == text.data() + by &&
                    std::from_chars(text.data() + by + 1, end, size.height).ptr == end;
  if (!read || size.width < kSmallestSide || size.height < kSmallestSide || size.width > kLargestSide ||
      size.height > kLargestSide || size.width % 2 != 0 || size.height % 2 != 0) {
    throw ToolError("must be WIDTHxHEIGHT, even sides from " + std::to_string(kSmallestSide) + " to " +
                    std::to_string(kLargestSide) + " (1920x1080), not " + echoed(text));
  }
  return size;
}

// The names come from codec_name, the same function for each codec, so there is no second table to
// keep in step. The fallback is for a name that matches none; the words --codec accepts are
// limited when it is registered.
VideoCodec codec_named(const std::string& name) {
  for (const VideoCodec codec : {VideoCodec::H264, VideoCodec::H265, VideoCodec::Vp9, VideoCodec::Av1}) {
    if (name == codec_name(codec)) return codec;
  }
  return VideoCodec::H264;
}

// Which options go with which outputs, said before anything runs.
void check_options_for(const RecordOptions& options, bool video, bool animation) {
  const auto refuse = [&options](const char* option, const char* for_what) {
    throw UsageError(std::string(option) + " is for " + for_what + "; '" + options.out + "' is not one");
  };
  // The first four options are optionals, so they count as given even when their value equals a
  // default.
  const std::pair<bool, const char*> video_options[] = {{options.fps.has_value(), "--fps"},
                                                        {options.size.has_value(), "--size"},
                                                        {options.codec.has_value(), "--codec"},
                                                        {options.crf.has_value(), "--crf"}};
  for (const auto& [given, option] : video_options) {
    if (given && !video) refuse(option, "video (.mp4, .webm, .mkv)");
  }
  // The number of plays has no such mark: 0 means both not given and for ever, so --loop 0 is
  // accepted with a video.
  if (!animation && options.plays != 0) refuse("--loop", "GIF and WebP");
  if (options.size && options.picture.scale) throw UsageError("--size and --scale both say how large: give one");
  // Both ends are turned into retraces first, so a time can be compared with a number: 1.5s at
  // 70.086 a second lies past retrace 100, so --from 1.5s --to 100 is refused. Equal ends are
  // allowed and keep one retrace.
  if (options.from && options.to && retrace_at(*options.from) > retrace_at(*options.to)) {
    throw UsageError("--from " + *options.from + " comes after --to " + *options.to);
  }
}

using Writer = std::function<RecordingSummary(const Recording&)>;

// Checks the output's name and options before anything runs, and says how to write it.
Writer writer_for(const RecordOptions& options) {
  const std::filesystem::path out = options.out;
  if (options.format && !is_standard_output(options.out)) {
    throw UsageError("--format is for --out -; the name '" + options.out + "' says the format");
  }
  // Standard output has no extension, so one is made from --format: "-" alone becomes ".gif" and
  // takes the same branch as a GIF file.
  const std::string extension =
      is_standard_output(options.out) ? "." + options.format.value_or("gif") : lowercase_extension(out);
  const std::optional<VideoFormat> video = video_format_for(out);
  check_options_for(options, video.has_value(), extension == ".gif" || extension == ".webp");
  const PictureOptions& picture = options.picture;
  const Overwrite overwrite = options.overwrite;
  // PNG frames and video are not covered here: their branches look for existing files themselves,
  // once the name pattern or the coding has been found valid.
  if (is_standard_output(options.out)) {
    refuse_terminal_output();
  } else if (extension == ".gif" || extension == ".webp") {
    refuse_existing_output(out, overwrite);
  }
  if (extension == ".gif") {
    // The lambda holds copies of what it needs, so the writer does not depend on the locals of
    // this function. The recording is passed in later, when the run is over.
    return [out, layout = picture.layout(), overwrite, plays = options.plays](const Recording& recording) {
      return write_gif(out, recording, layout, overwrite, plays);
    };
  }
  if (extension == ".webp") {
    return [out, layout = picture.layout(), overwrite, plays = options.plays](const Recording& recording) {
      return write_webp(out, recording, layout, overwrite, plays);
    };
  }
  if (extension == ".png") {
    // A .png name must contain a frame number, since each retrace becomes a file of its own and
    // one plain name could hold only one.
    const std::optional<FramePattern> pattern = FramePattern::parse(options.out);
    if (!pattern) {
      throw UsageError("'" + options.out +
                       "' needs a frame number, as in frames/%04d.png (for one frame use 'relief-tool screenshot')");
    }
    // How many frames there will be is not known before the run, so only the first name is looked
    // up here.
    refuse_existing_output(pattern->name_for(1), overwrite);
    return [pattern = *pattern, layout = picture.layout(), overwrite](const Recording& recording) {
      return write_png_frames(pattern, recording, layout, overwrite);
    };
  }
  if (video) {
    VideoShape shape;
    shape.scale = picture.scale.value_or(kDefaultVideoScale);
    shape.keep_aspect = !picture.no_aspect;
    shape.fps = options.fps;
    // An odd scale would let a 2 x 2 colour block straddle two screen columns. With --size the
    // scale is not asked for, and size_named has its own test for even sides.
    if (!options.size && shape.scale % 2 != 0) throw UsageError("video needs an even --scale (2, 4, 6 or 8)");
    if (options.size) shape.size = size_named(*options.size);
    if (options.codec) shape.codec = codec_named(*options.codec);
    shape.crf = options.crf;
    shape.progress = options.reports.shows_progress();
    // The codec is settled here, the container's default included, because the limits of --crf
    // depend on it: 60 passes the option's own check of 0 to 63 but is beyond h264's 51.
    check_video_coding(*video, shape.codec.value_or(default_codec(*video)), shape.crf);
    refuse_existing_output(out, overwrite);
    return [out, format = *video, shape, overwrite](const Recording& recording) {
      return write_video(out, format, recording, shape, overwrite);
    };
  }
  throw UsageError("cannot tell the format of '" + options.out + "': use " + kFormats);
}

// "intro.gif", "frames/0001.png ... frames/0412.png", "the GIF on standard output".
std::string written_name(const RecordOptions& options, std::size_t frames) {
  if (is_standard_output(options.out)) {
    return std::string("the ") + (options.format.value_or("gif") == "gif" ? "GIF" : "WebP") + " on standard output";
  }
  // Both conditions are needed: a number pattern in a name such as "a%04d.gif" is not a series of
  // frames. With a single frame only its own name is given.
  if (const std::optional<FramePattern> pattern = FramePattern::parse(options.out);
      pattern && lowercase_extension(options.out) == ".png") {
    return pattern->name_for(1) + (frames > 1 ? " ... " + pattern->name_for(frames) : "");
  }
  return options.out;
}

void run_record(const RecordOptions& options) {
  // Held from the start: a stop at any moment, the headless run included,
  // ends the command with nothing written.
  StopSignals stop;
  // This must stay ahead of record_intro: it is what refuses wrong options and existing files
  // before the run.
  const auto write = writer_for(options);
  Recording recording = record_intro(options.run);
  if (options.from || options.to) {
    const std::uint64_t first = options.from ? retrace_at(*options.from) : 1;
    // The default end reads the number of frames, so it has to be worked out before the recording
    // is moved from in the next line.
    const std::uint64_t last = options.to ? retrace_at(*options.to) : recording.frames.size();
    // The end is never put before the start. With --from 500, no --to and a run of 400 retraces,
    // the range asked for is 500 to 500 instead of 500 to 400.
    recording = retraces_of(std::move(recording), first, std::max(first, last));
  }
  const RecordingSummary written = write(recording);
  const std::size_t retraces = recording.frames.size();
  char details[160];
  std::snprintf(details, sizeof details, "%zu frames for %zu retraces (%.2f s), speed rating %d", written.frames,
                retraces, seconds_at(retraces + 1), recording.speed_rating);
  // The range is left out when the recording starts at retrace 1 and no --to was given. Otherwise
  // both ends are inclusive: 100 retraces from 101 are "retraces 101 to 200", hence the - 1.
  const std::string range = recording.first_retrace == 1 && !options.to
                                ? ""
                                : "; retraces " + std::to_string(recording.first_retrace) + " to " +
                                      std::to_string(recording.first_retrace + retraces - 1);
  options.reports.wrote(written_name(options, written.frames), written.bytes, details + range);
}

}  // namespace

void add_record_command(CLI::App& app) {
  // Shared with the callback, which runs after this function returns; the options registered below
  // write into this object by reference.
  auto options = std::make_shared<RecordOptions>();
  CLI::App* record = app.add_subcommand(
      "record",
      "Record the intro as a looping GIF or WebP, numbered PNG frames (%04d in the name) or a .mp4/.webm/.mkv video");
  record
      ->add_option("--out", options->out,
                   "Output file: .gif, .webp, frames/%04d.png, .mp4, .webm or .mkv; - for standard output (a GIF, or "
                   "WebP with --format webp)")
      ->type_name("FILE")
      ->required()
      ->check(completes_files({"gif", "webp", "png", "mp4", "webm", "mkv"}));
  add_run_options(*record, options->run, true);
  add_picture_options(*record, options->picture);
  // get_option finds only what is already registered, so this must follow add_picture_options. It
  // replaces the shared description, because record has a different default and rule for video.
  record->get_option("--scale")->description(
      "Whole-number scale, 1 to 8 (default 1; video: 2). Video takes an even scale (2, 4, 6, 8): it keeps "
      "colour per 2 x 2 block, and an even scale keeps each block within one column of the screen; 640 x 480 "
      "at 2, 1280 x 960 at 4");
  // The check runs size_named only for its exception and drops the result. The text is kept, and
  // writer_for reads it again when it builds the video's shape.
  record
      ->add_option("--size", options->size,
                   "Video only, instead of --scale: frames of WIDTHxHEIGHT (even sides), the picture as large as "
                   "fits with square pixels, black around it; 1920x1080 puts a 1440 x 1080 picture in the middle")
      ->type_name("WxH")
      ->check(parsed_by([](const std::string& text) { size_named(text); }));
  record
      ->add_option("--from", options->from,
                   "Start at this retrace (1 is the first, as in the trace) or this many seconds in (1.5s)")
      ->type_name("T")
      ->check(parsed_by([](const std::string& text) { retrace_at(text); }));
  record->add_option("--to", options->to, "End with this retrace, or the one on screen this many seconds in (2s)")
      ->type_name("T")
      ->check(parsed_by([](const std::string& text) { retrace_at(text); }));
  record
      ->add_option("--fps", options->fps,
                   "Video only: 60, 50 or 30 frames a second instead of the true 70.086; each frame shows the "
                   "retrace on screen at its moment, so the retraces between are never seen (at 60, about one in "
                   "seven)")
      ->type_name("N")
      ->check(one_of({"30", "50", "60"}));
  record
      ->add_option("--codec", options->codec,
                   "Video only: h264 (the default in .mp4 and .mkv), h265, vp9 (the default in .webm) or av1; "
                   "WebM holds vp9 and av1")
      ->type_name("CODEC")
      ->check(one_of({"h264", "h265", "vp9", "av1"}));
  // 0 to 63 is the widest range of the codecs; the codec may come later on the command line, so
  // its narrower limit cannot be tested here.
  record
      ->add_option("--crf", options->crf,
                   "Video only: the encoder's quality, lower is better and larger: 0 to 51 for h264 (default 18) "
                   "and h265 (20), 0 to 63 for vp9 and av1 (30)")
      ->type_name("N")
      ->check(whole_number(0, 63));
  // 65,535 is the largest count that fits the 16-bit loop field of both formats.
  record
      ->add_option("--loop", options->plays,
                   "GIF and WebP: play N times, then stay on the last frame (default 0: for ever)")
      ->type_name("N")
      ->check(whole_number(0, 65'535));
  // Accepted here with any --out, then refused by writer_for unless the output is standard output.
  record->add_option("--format", options->format, "With --out -: gif (default) or webp")
      ->type_name("FORMAT")
      ->check(one_of({"gif", "webp"}));
  add_output_force_option(*record, options->overwrite);
  add_quiet_option(*record, options->reports);
  record->callback([options] { run_record(*options); });
}

}  // namespace relief::tool
