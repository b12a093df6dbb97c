// The storyboard: each moment's frame above its label, on the fast machine's road only.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "platform/text/font8x8.h"
#include "tests/support/sample_folder.h"
#include "tests/support/sample_recording.h"
#include "tools/cli/tool_support.h"
#include "tools/record/storyboard.h"

namespace relief::tool {
namespace {

using test::kSampleDir;
using test::sample_recording;

// Checks the composed sheet byte by byte against its sources: each moment's recorded frame scaled
// through the same layout, and the label glyphs drawn separately into a scratch buffer. It then
// holds the table of moments to literal labels and retraces, so that a change to the table cannot
// pass merely because sheet and table still agree. The second test makes a recording of its own
// and expects composing it to fail.
TEST(Storyboard, ShowsEachMomentsFrameAboveItsLabel) {
  const Recording& recording = sample_recording();
  // The aspect flag goes into the layout, so cell origins, picture rows and sheet size are all
  // worked out anew for each value.
  for (bool aspect : {true, false}) {
    const FrameLayout layout(1, aspect);
    const std::vector<std::uint8_t> sheet = compose_storyboard(recording, layout);
    const ImageSize size = storyboard_size(layout);
    ASSERT_EQ(sheet.size(), static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 3);
    const auto pixel = [&](int x, int y) {
      return &sheet[3 *
                    (static_cast<std::size_t>(y) * static_cast<std::size_t>(size.width) + static_cast<std::size_t>(x))];
    };
    const auto& moments = storyboard_moments();
    for (std::size_t m = 0; m < moments.size(); ++m) {
      const CellOrigin cell = storyboard_cell(m, layout);
      // Retraces count from 1 and frames from 0: retrace 125 is frames[124].
      const auto picture = layout.scale_rgb(*recording.frames[moments[m].retrace - 1]);
      for (int y = 0; y < layout.size().height; ++y) {
        ASSERT_EQ(
            std::memcmp(pixel(cell.left, cell.top + y), &picture[static_cast<std::size_t>(y * layout.size().width) * 3],
                        static_cast<std::size_t>(layout.size().width) * 3),
            0)
            << moments[m].label() << " row " << y;
      }
      // The label strip holds exactly the label's glyphs, light on the background.
      const std::string label = moments[m].label();
      const int text_width = kGlyphWidth * static_cast<int>(label.size());
      std::vector<std::uint8_t> glyphs(static_cast<std::size_t>(text_width * kGlyphHeight));
      draw_text(glyphs, text_width, kGlyphHeight, 0, 0, label, 1);
      // Half of the strip's spare height goes above the glyphs, which centres the text under the
      // picture.
      const int label_top = cell.top + layout.size().height + (kStoryboardLabelHeight - kGlyphHeight) / 2;
      for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < text_width; ++x) {
          const bool lit = glyphs[static_cast<std::size_t>(y * text_width + x)] == 1;
          // Only the first of the three channels is compared: 224 where a glyph is lit, 32 where
          // it is not.
          ASSERT_EQ(pixel(cell.left + x, label_top + y)[0], lit ? 224 : 32) << label << " " << x << "," << y;
        }
      }
    }
  }
  // Sweep frames bear their own retrace number, and fade steps follow 93 retraces later: step 32
  // is at 32 + 93 = 125, step 319 at 412.
  const std::pair<const char*, std::size_t> kExpected[] = {
      {"sweep frame 1", 1},   {"sweep frame 13", 13}, {"sweep frame 26", 26}, {"sweep frame 43", 43},
      {"sweep frame 60", 60}, {"sweep frame 72", 72}, {"sweep frame 93", 93}, {"fade step 32", 125},
      {"fade step 63", 156},  {"fade step 193", 286}, {"fade step 225", 318}, {"fade step 256", 349},
      {"fade step 288", 381}, {"fade step 319", 412},
  };
  for (std::size_t i = 0; i < std::size(kExpected); ++i) {
    EXPECT_EQ(storyboard_moments()[i].label(), kExpected[i].first);
    EXPECT_EQ(storyboard_moments()[i].retrace, kExpected[i].second) << kExpected[i].first;
  }
}

TEST(Storyboard, RefusesARunOnAnotherRoad) {
  const Recording unpaced = record_intro(IntroRun{kSampleDir.string(), "", 20});
  EXPECT_THROW(compose_storyboard(unpaced, FrameLayout(1, true)), ToolError);
}

}  // namespace
}  // namespace relief::tool
