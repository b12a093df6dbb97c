// The numbered frame names of a PNG sequence: what printf would misread is refused.
#include <gtest/gtest.h>

#include "tools/base/tool_errors.h"
#include "tools/record/frame_pattern.h"

namespace relief::tool {
namespace {

TEST(FramePattern, NumbersFramesAndRejectsWhatPrintfWouldMisread) {
  struct Case {
    const char* pattern;
    const char* name_for_7;
  };
  // The width is a minimum filled with zeros or spaces, and a doubled percent sign stands for one
  // plain character and takes no number.
  for (const Case& c : {Case{"f/%04d.png", "f/0007.png"}, Case{"%d.png", "7.png"}, Case{"a%3d.png", "a  7.png"},
                        Case{"100%%-%02d.png", "100%-07.png"}}) {
    const auto pattern = FramePattern::parse(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(pattern->name_for(7), c.name_for_7);
  }
  EXPECT_EQ(FramePattern::parse("f/%04d.png")->name_for(12345), "f/12345.png");
  // A name without a number is no error: parse returns an empty result, unlike the patterns below,
  // which throw. An escaped percent sign does not count as a number.
  EXPECT_FALSE(FramePattern::parse("plain.png"));
  EXPECT_FALSE(FramePattern::parse("100%%.png"));
  for (const char* bad : {"%s.png", "%d%d.png", "%x.png", "%.png", "%010d.png", "%-4d.png", "end%"}) {
    EXPECT_THROW(FramePattern::parse(bad), ToolError) << bad;
  }
}

}  // namespace
}  // namespace relief::tool
