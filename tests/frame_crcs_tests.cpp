// Frames as the trace tells them, one after another.
#include "platform/display/frame_crcs.h"

#include <gtest/gtest.h>

#include "platform/display/crc32.h"

namespace relief {
namespace {

TEST(FrameCrcSequence, TellsEachFrameAsItsOwnCrcsDo) {
  std::array<std::uint8_t, kScreenBytes> first{};
  std::array<std::uint8_t, kScreenBytes> second{};
  second[kScreenBytes - 1] = 1;  // a change the comparison must not miss
  DacLevels dac{};
  FrameCrcSequence sequence;
  // The same screen again with new colours (a fade), a changed one, the first back.
  const std::array<const std::array<std::uint8_t, kScreenBytes>*, 5> screens{&first, &first, &second, &second, &first};
  for (std::size_t i = 0; i < screens.size(); ++i) {
    dac[0] = static_cast<std::uint8_t>(i);
    const FrameView frame{i + 1, 0, VideoMode::Graphics320x200, *screens[i], dac};
    const FrameCrcs got = sequence.next(frame);
    const FrameCrcs each = frame_crcs(frame);
    EXPECT_EQ(got.screen, each.screen) << "frame " << i + 1;
    EXPECT_EQ(got.dac, each.dac) << "frame " << i + 1;
    EXPECT_EQ(got.screen, crc32_of(*screens[i])) << "frame " << i + 1;
  }
}

}  // namespace
}  // namespace relief
