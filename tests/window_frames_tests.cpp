// What passes between the intro's thread and the window's: the latest frame.
#include <gtest/gtest.h>

#include <thread>

#include "platform/hosts/window/latest_frame.h"

namespace relief {
namespace {

using Clock = std::chrono::steady_clock;

// One screen and its colour levels, which a test can change and show again under another retrace
// number.
struct Display {
  std::array<std::uint8_t, kScreenBytes> screen{};
  DacLevels dac{};
  void show_on(LatestFrame& latest, std::uint64_t retrace, VideoMode mode = VideoMode::Graphics320x200) const {
    latest.show(FrameView{retrace, 0, mode, screen, dac});
  }
};

TEST(LatestFrame, TheWindowGetsOnlyTheLatestPictureAndEachOnlyOnce) {
  LatestFrame latest;
  Display display;
  // Nothing is taken between the three, so the first two must give way to the last.
  for (std::uint8_t value : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
    display.screen[0] = value;
    display.show_on(latest, value);
  }
  DisplayFrame picture;
  std::uint64_t retrace = 0;
  // A deadline of now is enough, as a picture is already there. The call also sets retrace to the
  // number of that picture.
  ASSERT_EQ(latest.take_newer(picture, retrace, Clock::now()), LatestFrame::Wait::NewPicture);
  EXPECT_EQ(retrace, 3u);
  EXPECT_EQ(picture.pixels[0], 3);
  // Passing back retrace 3 asks for something newer. Nothing newer comes, so the wait runs out
  // after a millisecond.
  EXPECT_EQ(latest.take_newer(picture, retrace, Clock::now() + std::chrono::milliseconds(1)),
            LatestFrame::Wait::TimedOut);
}

TEST(LatestFrame, AWaitingWindowWakesForANewPictureAndForTheEnd) {
  LatestFrame latest;
  DisplayFrame picture;
  std::uint64_t retrace = 0;
  std::thread intro([&latest] {
    Display().show_on(latest, 1);
    latest.finish();
  });
  // An hour's wait: only the intro's thread can end it.
  const auto hour = Clock::now() + std::chrono::hours(1);
  LatestFrame::Wait got = latest.take_newer(picture, retrace, hour);
  // Two orders are possible: the window gets the picture first and the end on the second call, or
  // the thread has already finished and the first call reports the end.
  if (got == LatestFrame::Wait::NewPicture) got = latest.take_newer(picture, retrace, hour);
  EXPECT_EQ(got, LatestFrame::Wait::Finished);
  intro.join();
}

TEST(LatestFrame, OnceTheRunHasEndedWhatItLeftIsNotShown) {
  LatestFrame latest;
  Display().show_on(latest, 1);
  // The end wins over a picture still waiting, even though retrace 1 is newer than the 0 asked
  // with.
  latest.finish();
  DisplayFrame picture;
  std::uint64_t retrace = 0;
  EXPECT_EQ(latest.take_newer(picture, retrace, Clock::now()), LatestFrame::Wait::Finished);
}

}  // namespace
}  // namespace relief
