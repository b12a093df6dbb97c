// Frames as PNG files, decoded again (libpng) and compared with the frames of
// the headless run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/read_png.h"
#include "tests/support/sample_recording.h"
#include "tests/support/temp_dir.h"
#include "tools/cli/tool_support.h"
#include "tools/record/frame_png.h"

namespace relief::tool {
namespace {

using test::read_png;
using test::RgbImage;
using test::sample_excerpt;
using test::sample_recording;

TEST(PngFrames, EveryRetraceIsAFileHoldingItsFrame) {
  const Recording& recording = sample_excerpt();
  // One pair for each kind of image: palette at scale 1, RGB at scale 2.
  for (auto [scale, aspect] : {std::pair{1, true}, {2, false}}) {
    test::TempDir out;
    const FrameLayout layout(scale, aspect);
    // The folder becomes part of the pattern, so its path must hold no percent sign.
    write_png_frames(*FramePattern::parse((out / "%04d.png").string()), recording, layout);
    const auto entries = out.entries();
    // Checked first, so that entry i can be paired with frame i below.
    ASSERT_EQ(entries.size(), recording.frames.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      char name[32];
      // Files count from 1 while the frames are indexed from 0: frames[0] is 0001.png.
      std::snprintf(name, sizeof name, "%04zu.png", i + 1);
      ASSERT_EQ(entries[i], name);
      const RgbImage image = read_png(out / name);
      ASSERT_EQ(image.width, layout.size().width);
      ASSERT_EQ(image.height, layout.size().height);
      EXPECT_EQ(image.colour_mapped, scale == 1) << "palette images at scale 1, RGB when scaled";
      // read_png gives RGB for palette images too, so one comparison serves both scales.
      ASSERT_EQ(image.rgb, layout.scale_rgb(*recording.frames[i])) << name;
    }
  }
}

TEST(PngFrames, ScreenshotIsTheFrameOfItsRetrace) {
  test::TempDir out;
  const FrameLayout layout(1, true);
  // Retrace 200, counted from 1; the sample must be at least that long.
  const Frame& frame = *sample_recording().frames[199];
  write_frame_png(out / "shot.png", frame, layout);
  EXPECT_EQ(read_png(out / "shot.png").rgb, layout.scale_rgb(frame));
  // Nothing but the finished picture may remain in the folder.
  EXPECT_EQ(out.entries(), std::vector<std::string>{"shot.png"});
}

TEST(PngFrames, AFailureRemovesTheFramesWrittenSoFar) {
  test::TempDir out;
  // A folder of that name can't be replaced by a file, so the writing fails after four frames.
  std::filesystem::create_directory(out / "0005.png");  // frame 5 cannot take its name
  EXPECT_THROW(
      write_png_frames(*FramePattern::parse((out / "%04d.png").string()), sample_recording(), FrameLayout(1, true)),
      ToolError);
  // Frames 1 to 4 are gone again, while the entry that was there before stays.
  EXPECT_EQ(out.entries(), std::vector<std::string>{"0005.png"});
}

}  // namespace
}  // namespace relief::tool
