// Driving ffmpeg through a pipe.
#include "tools/record/video_encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tools/base/tool_errors.h"
#include "tools/output/atomic_file.h"
#include "tools/record/progress_bar.h"

extern char** environ;

namespace relief::tool {

namespace {

constexpr const char* kEncoderProgram = "ffmpeg";
constexpr int kPipeBytes = 1 << 20;
constexpr std::size_t kErrorTextBytes = 300;

// Each codec's encoder and the quality that keeps the picture's hard edges
// (a lower crf is better, and larger).
struct CodecEncoder {
  VideoCodec codec;
  const char* name;
  int default_crf;
  int largest_crf;
};

constexpr CodecEncoder kEncoders[] = {
    {VideoCodec::H264, "h264", 18, 51},
    {VideoCodec::H265, "h265", 20, 51},
    {VideoCodec::Vp9, "vp9", 30, 63},
    {VideoCodec::Av1, "av1", 30, 63},
};

const CodecEncoder& encoder_for(VideoCodec codec) {
  for (const CodecEncoder& encoder : kEncoders) {
    if (encoder.codec == codec) return encoder;
  }
  return kEncoders[0];
}

std::vector<std::string> encoder_options(VideoCodec codec, int crf) {
  const std::string quality = std::to_string(crf);
  switch (codec) {
    case VideoCodec::H264: return {"-c:v", "libx264", "-preset", "fast", "-crf", quality};
    // hvc1 is the tag that Apple's players take.
    case VideoCodec::H265:
      return {"-c:v",  "libx265", "-preset", "fast",         "-crf",
              quality, "-tag:v",  "hvc1",    "-x265-params", "log-level=error"};
    case VideoCodec::Vp9:
      return {"-c:v",    "libvpx-vp9", "-crf",      quality, "-b:v",      "0",
              "-row-mt", "1",          "-deadline", "good",  "-cpu-used", "4"};
    // libaom keeps to ffmpeg's log level (SVT-AV1 writes its banner whatever the level).
    case VideoCodec::Av1: return {"-c:v", "libaom-av1", "-crf", quality, "-b:v", "0", "-cpu-used", "6", "-row-mt", "1"};
  }
  return {};
}

std::vector<std::string> codec_arguments(VideoFormat format, VideoCodec codec_choice, std::optional<int> crf) {
  // H.264 and VP9 in 4:2:0 play everywhere; BT.709 tags say how to turn them
  // back into RGB. Pixels are square, so that players that ignore the sample
  // aspect ratio show the same shape as those that keep it.
  std::vector<std::string> colour{"-pix_fmt",
                                  "yuv420p",
                                  "-vf",
                                  "scale=out_color_matrix=bt709:out_range=tv,setsar=1",
                                  "-colorspace",
                                  "bt709",
                                  "-color_primaries",
                                  "bt709",
                                  "-color_trc",
                                  "bt709"};
  std::vector<std::string> codec = encoder_options(codec_choice, crf.value_or(encoder_for(codec_choice).default_crf));
  switch (format) {
    case VideoFormat::Mp4: codec.insert(codec.end(), {"-movflags", "+faststart", "-f", "mp4"}); break;
    case VideoFormat::Matroska: codec.insert(codec.end(), {"-f", "matroska"}); break;
    case VideoFormat::WebM: codec.insert(codec.end(), {"-f", "webm"}); break;
  }
  colour.insert(colour.end(), codec.begin(), codec.end());
  return colour;
}

std::string frame_rate_argument(std::optional<int> fps) {
  if (fps) return std::to_string(*fps);
  return std::to_string(kFrameRateNumerator) + "/" + std::to_string(kFrameRateDenominator);
}

std::vector<std::string> encoder_arguments(VideoFormat format, ImageSize size, const VideoShape& shape,
                                           const std::filesystem::path& output) {
  const std::optional<int> fps = shape.fps;
  std::vector<std::string> arguments{kEncoderProgram,
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-nostdin",
                                     "-f",
                                     "rawvideo",
                                     "-pix_fmt",
                                     "rgb24",
                                     "-video_size",
                                     std::to_string(size.width) + "x" + std::to_string(size.height),
                                     "-framerate",
                                     frame_rate_argument(fps),
                                     "-i",
                                     "pipe:0"};
  const std::vector<std::string> codec =
      codec_arguments(format, shape.codec.value_or(default_codec(format)), shape.crf);
  arguments.insert(arguments.end(), codec.begin(), codec.end());
  arguments.insert(arguments.end(), {"-y", output.string()});
  return arguments;
}

// A running ffmpeg whose standard input we write. Every wait on it also
// watches the stop signals, so that an ffmpeg that stops reading, or never
// ends, cannot hold the tool.
class EncoderProcess {
 public:
  EncoderProcess(const std::vector<std::string>& arguments, StopSignals& stop) : stop_(stop) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw ToolError(std::string("cannot make a pipe: ") + std::strerror(errno));
    FileDescriptor read_end(fds[0]);
    input_ = FileDescriptor(fds[1]);
    fcntl(input_.get(), F_SETFL, O_NONBLOCK);
    // A larger pipe lets frames queue while ffmpeg encodes; the default 64 KiB
    // holds not even one frame. Where the system refuses, the default works too.
    fcntl(input_.get(), F_SETPIPE_SZ, kPipeBytes);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, read_end.get(), STDIN_FILENO);
    // ffmpeg may report an error (a full disk at the trailer) and still exit 0: what it says is kept.
    errors_ = FileDescriptor(memfd_create("ffmpeg-errors", MFD_CLOEXEC));
    if (errors_.is_open()) posix_spawn_file_actions_adddup2(&actions, errors_.get(), STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &stop.previous_mask());
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int error = posix_spawnp(&pid_, kEncoderProgram, &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error == ENOENT) {
      throw ToolError(
          "writing video needs 'ffmpeg', which is not on PATH (on Debian: apt-get install ffmpeg); "
          "nothing was written");
    }
    if (error != 0) throw ToolError(std::string("cannot start ffmpeg: ") + std::strerror(error));
    // glibc 2.36 declares pidfd_open without C linkage: the system call itself.
    exited_ = FileDescriptor(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
    if (!exited_.is_open()) {
      const int pidfd_error = errno;
      end_now();
      throw ToolError(std::string("cannot watch ffmpeg: ") + std::strerror(pidfd_error));
    }
  }

  // An encoding that is given up: its output is thrown away, so there is
  // nothing to wait for.
  ~EncoderProcess() {
    if (pid_ > 0) end_now();
  }
  EncoderProcess(const EncoderProcess&) = delete;
  EncoderProcess& operator=(const EncoderProcess&) = delete;

  void write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = ::write(input_.get(), bytes.data() + done, bytes.size() - done);
      if (wrote > 0) {
        done += static_cast<std::size_t>(wrote);
        continue;
      }
      const int error = wrote < 0 ? errno : EIO;
      if (error == EINTR) continue;
      if (error == EAGAIN) {
        if (stop_.wait_for(input_.get(), POLLOUT) == StopSignals::Wait::Stopped) throw_if_stopped(stop_);
        continue;
      }
      if (error == EPIPE) finish();  // ffmpeg has stopped: report how
      throw ToolError(std::string("cannot feed ffmpeg: ") + std::strerror(error));
    }
  }

  // Ends the input and waits; throws ToolError unless ffmpeg succeeded.
  void finish() {
    input_.close();
    while (stop_.wait_for(exited_.get(), POLLIN) == StopSignals::Wait::Stopped) throw_if_stopped(stop_);
    const int status = reap();
    const std::string said = what_ffmpeg_said();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      throw ToolError("ffmpeg failed (" +
                      (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                         : "signal " + std::to_string(WTERMSIG(status))) +
                      (said.empty() ? "" : ": " + said) + "); nothing was written");
    }
    if (!said.empty()) throw ToolError("ffmpeg reported an error (" + said + "); nothing was written");
  }

 private:
  void end_now() {
    input_.close();
    kill(pid_, SIGKILL);
    reap();
  }

  int reap() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    return status;
  }

  // ffmpeg's error output, one line (its first), cut to a readable length.
  std::string what_ffmpeg_said() const {
    if (!errors_.is_open()) return {};
    std::string text(kErrorTextBytes, '\0');
    const ssize_t got = pread(errors_.get(), text.data(), text.size(), 0);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    text.erase(0, std::min(text.size(), text.find_first_not_of(" \t\r\n")));
    text = text.substr(0, text.find_first_of("\r\n"));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }

  StopSignals& stop_;
  FileDescriptor errors_;
  pid_t pid_ = 0;
  FileDescriptor input_;
  FileDescriptor exited_;
};

// ffmpeg reads the written video back, packet by packet without decoding: a
// file cut short (a full disk at the trailer) does not demux whole.
void check_video_reads_back(const std::filesystem::path& video, StopSignals& stop) {
  EncoderProcess reader({kEncoderProgram, "-hide_banner", "-loglevel", "error", "-nostdin", "-i", video.string(),
                         "-map", "0", "-c", "copy", "-f", "null", "-"},
                        stop);
  try {
    reader.finish();
  } catch (const ToolError& error) {
    throw_if_stopped(stop);
    throw ToolError(std::string("the video does not read back whole: ") + error.what());
  }
}

}  // namespace

const char* codec_name(VideoCodec codec) { return encoder_for(codec).name; }

VideoCodec default_codec(VideoFormat format) {
  return format == VideoFormat::WebM ? VideoCodec::Vp9 : VideoCodec::H264;
}

void check_video_coding(VideoFormat format, VideoCodec codec, std::optional<int> crf) {
  if (format == VideoFormat::WebM && codec != VideoCodec::Vp9 && codec != VideoCodec::Av1) {
    throw UsageError(std::string("WebM holds VP9 or AV1 video, not ") + codec_name(codec) +
                     ": use --codec vp9 or av1, or a .mp4 or .mkv name");
  }
  const CodecEncoder& encoder = encoder_for(codec);
  if (crf && *crf > encoder.largest_crf) {
    throw UsageError("--crf for " + std::string(encoder.name) + " is 0 to " + std::to_string(encoder.largest_crf) +
                     ", not " + std::to_string(*crf));
  }
}

FrameLayout VideoShape::layout() const {
  return size ? FrameLayout::fitted(*size, keep_aspect) : FrameLayout(scale, keep_aspect);
}

std::size_t video_frame_count(std::size_t retraces, std::optional<int> fps) {
  if (!fps) return retraces;
  const auto numerator = static_cast<std::int64_t>(retraces) * kFrameRateDenominator * *fps;
  return static_cast<std::size_t>((numerator + kFrameRateNumerator - 1) / kFrameRateNumerator);
}

std::size_t retrace_at_video_frame(std::size_t n, std::optional<int> fps) {
  if (!fps) return n;
  return static_cast<std::size_t>(static_cast<std::int64_t>(n) * kFrameRateNumerator / (kFrameRateDenominator * *fps));
}

std::optional<VideoFormat> video_format_for(const std::filesystem::path& path) {
  const std::string extension = lowercase_extension(path);
  if (extension == ".mp4") return VideoFormat::Mp4;
  if (extension == ".webm") return VideoFormat::WebM;
  if (extension == ".mkv") return VideoFormat::Matroska;
  return std::nullopt;
}

RecordingSummary write_video(const std::filesystem::path& path, VideoFormat format, const Recording& recording,
                             const VideoShape& shape, Overwrite overwrite) {
  assert(shape.size || shape.scale % 2 == 0);
  StopSignals stop;
  // SIGPIPE would end the tool when ffmpeg stops early; a failed write says so instead.
  const ScopedSignalDisposition broken_pipe_is_an_error(SIGPIPE, SIG_IGN);
  AtomicFile file(path, overwrite);
  const FrameLayout layout = shape.layout();
  EncoderProcess encoder(encoder_arguments(format, layout.size(), shape, file.temporary_path()), stop);
  const std::size_t count = video_frame_count(recording.frames.size(), shape.fps);
  ProgressBar progress("writing " + path.filename().string(), count, shape.progress);
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(layout.size().width) *
                                static_cast<std::size_t>(layout.size().height) * 3);
  const DisplayFrame* scaled = nullptr;
  try {
    // ffmpeg's messages name the file it writes: the video's name, not the temporary's.
    file.write_by_name([&](const std::filesystem::path&) {
      for (std::size_t i = 0; i < count; ++i) {
        throw_if_stopped(stop);
        const DisplayFrame* frame = recording.frames[retrace_at_video_frame(i, shape.fps)].get();
        if (frame != scaled) layout.scale_rgb(*frame, rgb);
        scaled = frame;
        encoder.write(rgb);
        progress.update(i + 1);
      }
      encoder.finish();
    });
  } catch (const ToolError&) {
    // Ctrl-C reaches ffmpeg too, which then stops: say what really happened.
    throw_if_stopped(stop);
    throw;
  }
  struct stat written {};
  if (stat(file.temporary_path().c_str(), &written) != 0 || written.st_size == 0) {
    throw ToolError("ffmpeg ended without writing the video; nothing was written");
  }
  file.write_by_name(
      [&stop](const std::filesystem::path& written_video) { check_video_reads_back(written_video, stop); });
  throw_if_stopped(stop);
  file.commit();
  return {static_cast<std::uint64_t>(written.st_size), count};
}

}  // namespace relief::tool
