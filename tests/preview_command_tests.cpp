// relief-tool preview: the frame of the last fade-in step, as the intro makes it.
#include <gtest/gtest.h>

#include <algorithm>

#include "intro/timeline.h"
#include "platform/vga/dac_colour.h"
#include "tests/support/child_process.h"
#include "tests/support/read_png.h"
#include "tests/support/sample_folder.h"
#include "tests/support/sample_recording.h"
#include "tests/support/temp_dir.h"
#include "tools/record/frame_layout.h"

namespace relief::tool {
namespace {

using test::kSampleDir;
using test::read_png;
using test::RgbImage;
using test::sample_recording;

TEST(Preview, IsTheLastFadeInStepAsTheIntroMakesIt) {
  test::TempDir out;
  const test::ChildResult sample =
      test::run_tool({"preview", "--dir", kSampleDir.string(), "--out", (out / "sample.png").string()}, out.path());
  ASSERT_EQ(sample.exit_code, 0) << sample.err;
  const Frame& last_fade_in_step = *sample_recording().frames[fadeStepRetrace(kLastFadeInStep) - 1];
  EXPECT_EQ(read_png(out / "sample.png").rgb, FrameLayout(1, true).scale_rgb(last_fade_in_step));

  // Levels above 63 never settle: the register keeps the low 6 bits, so the
  // fade climbs past 63 back to 0 again; at step 193 it stands at 1.
  test::TempDir logo;
  logo.write("logo.bin", test::sample_file("logo.bin"));
  logo.write("logo.pal", std::vector<std::uint8_t>(768, 100));
  const test::ChildResult odd = test::run_tool(
      {"preview", "--dir", logo.path().string(), "--no-aspect", "--out", (out / "odd.png").string()}, out.path());
  ASSERT_EQ(odd.exit_code, 0) << odd.err;
  const RgbImage image = read_png(out / "odd.png");
  ASSERT_EQ(image.rgb.size(), kScreenBytes * 3);
  EXPECT_TRUE(
      std::all_of(image.rgb.begin(), image.rgb.end(), [](std::uint8_t c) { return c == dac_level_to_8bit(1); }));
}

}  // namespace
}  // namespace relief::tool
