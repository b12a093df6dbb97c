// record_intro: the headless run behind record, screenshot, storyboard and
// preview keeps exactly the frames the display showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "platform/vga/dac_colour.h"
#include "tests/support/sample_folder.h"
#include "tests/support/sample_recording.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_pc.h"
#include "tools/cli/tool_support.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {
namespace {

using test::sample_recording;

// Sets the recording that the tools work from against a second run of the same two sample files on
// the test PC, whose recorder keeps the raw screen and colour registers. Frames are matched by
// index, pixel by pixel and level by level. The other test covers runs that cannot give a
// recording.
TEST(Recording, HoldsExactlyTheFramesOfTheHeadlessRun) {
  test::TestPc pc;
  for (const char* name : {"logo.bin", "logo.pal"}) pc.folder.write(name, test::sample_file(name));
  ASSERT_EQ(pc.run_intro(), 0);
  const Recording& recording = sample_recording();
  // Both lists are indexed together below, so their lengths have to agree first.
  ASSERT_EQ(recording.frames.size(), pc.recorder.frames.size());
  ASSERT_EQ(recording.frames.size(), 412u);
  EXPECT_EQ(recording.speed_rating, 255);
  for (std::size_t i = 0; i < recording.frames.size(); ++i) {
    const Frame& frame = *recording.frames[i];
    const test::RecordedFrame& traced = pc.recorder.frames[i];
    ASSERT_TRUE(std::equal(frame.pixels.begin(), frame.pixels.end(), traced.screen.begin())) << "frame " << i + 1;
    for (std::size_t k = 0; k < kDacLevels; ++k) {
      // The trace holds raw register levels and the recording 8-bit colours, so the level is
      // converted before comparing.
      ASSERT_EQ(frame.colours[k], dac_level_to_8bit(traced.dac[k])) << "frame " << i + 1;
    }
    // The first comparison is by content, the second by pointer: equal neighbours must be the same
    // object, not copies.
    if (i > 0 && *recording.frames[i] == *recording.frames[i - 1]) {
      EXPECT_EQ(recording.frames[i], recording.frames[i - 1]) << "identical neighbours share one frame";
    }
  }
}

TEST(Recording, ErrorReportOfTheIntroIsAToolError) {
  test::TempDir folder;  // no logo.bin
  EXPECT_THROW(record_intro(IntroRun{folder.path().string(), "", std::nullopt}), ToolError);
  // Here the folder itself does not exist, whereas above it exists but is empty.
  EXPECT_THROW(record_intro(IntroRun{(folder / "missing").string(), "", std::nullopt}), ToolError);
}

}  // namespace
}  // namespace relief::tool
