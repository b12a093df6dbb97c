// What passes between the intro's thread and the window's: the latest
// picture, and the timing record.
#include <gtest/gtest.h>

#include <thread>

#include "platform/hosts/window/latest_frame.h"
#include "platform/hosts/window/timing_log.h"

namespace relief {
namespace {

using Clock = std::chrono::steady_clock;

struct Display {
  std::array<std::uint8_t, kScreenBytes> screen{};
  DacLevels dac{};
  void show_on(LatestFrame& latest, std::uint64_t retrace, VideoMode mode = VideoMode::Graphics320x200) const {
    latest.show(retrace, mode, screen, dac);
  }
};

TEST(LatestFrame, TheWindowGetsOnlyTheLatestPictureAndEachOnlyOnce) {
  LatestFrame latest;
  Display display;
  for (std::uint8_t value : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
    display.screen[0] = value;
    display.show_on(latest, value);
  }
  Picture picture;
  std::uint64_t retrace = 0;
  ASSERT_EQ(latest.take_newer(picture, retrace, Clock::now()), LatestFrame::Wait::NewPicture);
  EXPECT_EQ(retrace, 3u);
  EXPECT_EQ(picture.screen[0], 3);
  EXPECT_TRUE(picture.graphics);
  EXPECT_EQ(latest.take_newer(picture, retrace, Clock::now() + std::chrono::milliseconds(1)),
            LatestFrame::Wait::TimedOut);
}

TEST(LatestFrame, AWaitingWindowWakesForANewPictureAndForTheEnd) {
  LatestFrame latest;
  Picture picture;
  std::uint64_t retrace = 0;
  std::thread intro([&latest] {
    Display().show_on(latest, 1);
    latest.finish();
  });
  // An hour's wait: only the intro's thread can end it.
  const auto hour = Clock::now() + std::chrono::hours(1);
  LatestFrame::Wait got = latest.take_newer(picture, retrace, hour);
  if (got == LatestFrame::Wait::NewPicture) got = latest.take_newer(picture, retrace, hour);
  EXPECT_EQ(got, LatestFrame::Wait::Finished);
  intro.join();
}

TEST(LatestFrame, OnceTheRunHasEndedWhatItLeftIsNotShown) {
  LatestFrame latest;
  Display().show_on(latest, 1);
  latest.finish();
  Picture picture;
  std::uint64_t retrace = 0;
  EXPECT_EQ(latest.take_newer(picture, retrace, Clock::now()), LatestFrame::Wait::Finished);
}

TEST(Picture, AllTextScreensAreTheSameEmptyPicture) {
  Display busy;
  busy.screen.fill(7);
  busy.dac.fill(63);
  Picture text;
  text.set(VideoMode::Text80x25, busy.screen, busy.dac);
  Picture other_text;
  other_text.set(VideoMode::Text40x25, Display().screen, Display().dac);
  EXPECT_EQ(text, other_text);
  EXPECT_EQ(text, Picture{});
  Picture graphics;
  graphics.set(VideoMode::Graphics320x200, busy.screen, busy.dac);
  EXPECT_NE(graphics, text);
  EXPECT_EQ(graphics.screen[kScreenBytes - 1], 7);
  EXPECT_EQ(graphics.dac[kDacLevels - 1], 63);
}

TEST(TimingLog, OneLinePerEventInTheOrderTheyCame) {
  TimingLog log;
  const Clock::time_point zero{};
  log.run_started(zero + std::chrono::nanoseconds(100));
  log.presented(0, zero + std::chrono::nanoseconds(150));
  log.retrace_started(1, zero + std::chrono::nanoseconds(200), zero + std::chrono::nanoseconds(205));
  log.presented(1, zero + std::chrono::nanoseconds(300));
  log.run_ended(zero + std::chrono::nanoseconds(400));
  EXPECT_EQ(log.text(), "start 100\npresent 0 150\nretrace 1 200 205\npresent 1 300\nend 400\n");
}

}  // namespace
}  // namespace relief
