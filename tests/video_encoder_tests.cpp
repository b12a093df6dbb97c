// Video through ffmpeg, probed and decoded again (ffprobe, ffmpeg) and
// compared with the frames of the headless run.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/sample_recording.h"
#include "tests/support/temp_dir.h"
#include "tools/record/video_encoder.h"

namespace relief::tool {
namespace {

using test::sample_excerpt;

// ffprobe's "key=value" lines for the first video stream.
std::map<std::string, std::string> probe_video(const std::filesystem::path& path) {
  // The option -count_frames makes ffprobe decode the stream and count, which fills
  // nb_read_frames; noprint_wrappers leaves out the section lines. Going through env finds the
  // program on the PATH.
  const test::ChildResult probe = test::run_child(
      {"/usr/bin/env", "ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
       "stream=codec_name,width,height,r_frame_rate,nb_read_frames,sample_aspect_ratio,display_aspect_ratio,pix_fmt:"
       "format=duration",
       "-of", "default=noprint_wrappers=1", path.string()},
      path.parent_path());
  std::map<std::string, std::string> fields;
  std::istringstream lines(probe.out);
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    // Splits at the first equals sign, so a value may hold another one. Lines without one are
    // passed over.
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return fields;
}

bool have_ffmpeg() {
  // The two are separate programs, and env exits with a code other than 0 when it cannot find the
  // one asked for.
  return test::run_child({"/usr/bin/env", "ffprobe", "-version"}, ".").exit_code == 0 &&
         test::run_child({"/usr/bin/env", "ffmpeg", "-version"}, ".").exit_code == 0;
}

double ratio(const std::string& text) {
  // "4:3" gives 1.333. Text without a colon, such as "N/A", gives 0.0, which then fails the
  // comparison instead of throwing in stod.
  const auto colon = text.find(':');
  return colon == std::string::npos ? 0.0 : std::stod(text.substr(0, colon)) / std::stod(text.substr(colon + 1));
}

TEST(Video, HoldsEveryFrameAtTheTrueRateAndShape) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  const Recording& recording = sample_excerpt();
  struct Case {
    const char* name;
    VideoFormat format;
    const char* codec;
    // Passed to write_video: true asks for the 4:3 shape, false leaves square pixels, and 640 by
    // 400 is then 8:5.
    bool aspect;
    // The check allows 0.002, which covers whole-pixel rounding: 533 / 400 is 1.3325 against
    // 1.3333.
    double display_aspect;
  };
  for (const Case& c : {Case{"intro.mp4", VideoFormat::Mp4, "h264", true, 4.0 / 3.0},
                        Case{"intro.mkv", VideoFormat::Matroska, "h264", false, 8.0 / 5.0},
                        Case{"intro.webm", VideoFormat::WebM, "vp9", true, 4.0 / 3.0}}) {
    // A new folder for each format, so that the listing below shows what this one call left
    // behind.
    test::TempDir out;
    // Scale 2 turns the 320 by 200 screen into the 640 by 400 expected below.
    write_video(out / c.name, c.format, recording, 2, c.aspect);
    EXPECT_EQ(out.entries(), std::vector<std::string>{c.name});
    auto fields = probe_video(out / c.name);
    EXPECT_EQ(fields["codec_name"], c.codec);
    EXPECT_EQ(fields["width"], "640");
    EXPECT_EQ(fields["height"], "400");
    EXPECT_EQ(fields["pix_fmt"], "yuv420p");
    // An encoder that dropped or doubled frames to reach a steadier rate would show up in this
    // count.
    EXPECT_EQ(fields["nb_read_frames"], std::to_string(recording.frames.size())) << c.name;
    // Matroska keeps the display width in whole pixels: 533 for 640 pixels at 4:3.
    EXPECT_NEAR(ratio(fields["display_aspect_ratio"]), c.display_aspect, 0.002) << c.name;
    // MP4 keeps the exact rate; Matroska and WebM count time in milliseconds.
    if (c.format == VideoFormat::Mp4) {
      // 125875 / 1796 is 70.0863 frames a second, kept as a fraction so that no rounding adds up
      // over a long video.
      EXPECT_EQ(fields["r_frame_rate"], "125875/1796");
      // Pixels 5 wide and 6 high make 640 by 400 look like 4:3, since 8/5 times 5/6 is 4/3.
      EXPECT_EQ(fields["sample_aspect_ratio"], "5:6");
    }
    // A frame lasts 1796 / 125875 s, about 14.27 ms. The tolerance of 1.5 ms is far below that, so
    // one frame too many or too few fails, while rounding to milliseconds passes.
    EXPECT_NEAR(std::stod(fields["duration"]),
                static_cast<double>(recording.frames.size()) * kFrameRateDenominator / kFrameRateNumerator, 0.0015)
        << c.name;
  }
}

TEST(Video, FramesDecodeCloseToTheRunInOrder) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
  const Recording& recording = sample_excerpt();
  test::TempDir out;
  write_video(out / "intro.mp4", VideoFormat::Mp4, recording, 2, true);
  // Back to one RGB pixel per source pixel (each 2 x 2 block is one), with
  // exact rounding: the fast path of the conversion is two levels dark.
  const test::ChildResult decoded =
      test::run_child({"/usr/bin/env", "ffmpeg", "-v", "error", "-i", (out / "intro.mp4").string(), "-vf",
                       "scale=320:200:flags=neighbor+accurate_rnd+full_chroma_int", "-fps_mode", "passthrough", "-f",
                       "rawvideo", "-pix_fmt", "rgb24", "-"},
                      out.path());
  ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
  // One output pixel for each source pixel and no aspect correction, to match the 320 by 200 that
  // ffmpeg scales back to.
  const FrameLayout layout(1, false);
  const std::size_t frame_bytes = kScreenBytes * 3;
  // Needed before the loop, which indexes the output by frame: 64000 pixels of 3 bytes make 192000
  // bytes a frame.
  ASSERT_EQ(decoded.out.size(), frame_bytes * recording.frames.size());
  for (std::size_t i = 0; i < recording.frames.size(); ++i) {
    const auto expected = layout.scale_rgb(*recording.frames[i]);
    double error = 0;
    for (std::size_t b = 0; b < frame_bytes; ++b) {
      // A char may be signed, so level 200 could read as -56; the step through uint8_t prevents
      // that, and int lets the difference be negative.
      error += std::abs(static_cast<int>(static_cast<std::uint8_t>(decoded.out[i * frame_bytes + b])) -
                        static_cast<int>(expected[b]));
    }
    // The codec is lossy and yuv420p halves the colour resolution, so the mean error over the
    // frame is bounded instead of asking for equal bytes.
    EXPECT_LT(error / static_cast<double>(frame_bytes), 2.0) << "frame " << i + 1;
  }
}

}  // namespace
}  // namespace relief::tool
