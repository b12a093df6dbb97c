// The one picture of the display that the window, the page and the tool draw.
#include "platform/display/display_frame.h"

#include <gtest/gtest.h>

#include "platform/vga/dac_colour.h"

namespace relief {
namespace {

struct Display {
  std::array<std::uint8_t, kScreenBytes> screen{};
  DacLevels dac{};
  FrameView view(VideoMode mode) const { return {1, 0, mode, screen, dac}; }
};

TEST(DisplayFrame, AllTextScreensAreTheSameBlackFrame) {
  Display busy;
  busy.screen.fill(7);
  busy.dac.fill(63);
  const DisplayFrame text(busy.view(VideoMode::Text80x25));
  const DisplayFrame other_text(Display().view(VideoMode::Text40x25));
  EXPECT_EQ(text, other_text);
  EXPECT_EQ(text, DisplayFrame{});
  const DisplayFrame graphics(busy.view(VideoMode::Graphics320x200));
  EXPECT_NE(graphics, text);
  EXPECT_EQ(graphics.pixels[kScreenBytes - 1], 7);
  EXPECT_EQ(graphics.colours[kPaletteBytes - 1], 255);
}

TEST(DisplayFrame, ModeThirteenShowsEachEntryInEightBitColour) {
  Display display;
  for (std::size_t i = 0; i < kDacLevels; ++i) display.dac[i] = static_cast<std::uint8_t>(i % 64);
  display.screen[320 * 199 + 319] = 255;
  DisplayFrame frame;
  frame.show(display.view(VideoMode::Graphics320x200));
  for (std::size_t i = 0; i < kPaletteBytes; ++i) {
    ASSERT_EQ(frame.colours[i], dac_level_to_8bit(static_cast<std::uint8_t>(i % 64))) << i;
  }
  EXPECT_EQ(frame.pixels[kScreenBytes - 1], 255);
  // Shown a text screen again, the same frame forgets the picture.
  frame.show(display.view(VideoMode::Text40x25));
  EXPECT_EQ(frame, DisplayFrame{});
}

}  // namespace
}  // namespace relief
