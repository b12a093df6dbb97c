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
    latest.show(FrameView{retrace, 0, mode, screen, dac});
  }
};

TEST(LatestFrame, TheWindowGetsOnlyTheLatestPictureAndEachOnlyOnce) {
  LatestFrame latest;
  Display display;
  for (std::uint8_t value : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
    display.screen[0] = value;
    display.show_on(latest, value);
  }
  DisplayFrame picture;
  std::uint64_t retrace = 0;
  ASSERT_EQ(latest.take_newer(picture, retrace, Clock::now()), LatestFrame::Wait::NewPicture);
  EXPECT_EQ(retrace, 3u);
  EXPECT_EQ(picture.pixels[0], 3);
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
  if (got == LatestFrame::Wait::NewPicture) got = latest.take_newer(picture, retrace, hour);
  EXPECT_EQ(got, LatestFrame::Wait::Finished);
  intro.join();
}

TEST(LatestFrame, OnceTheRunHasEndedWhatItLeftIsNotShown) {
  LatestFrame latest;
  Display().show_on(latest, 1);
  latest.finish();
  DisplayFrame picture;
  std::uint64_t retrace = 0;
  EXPECT_EQ(latest.take_newer(picture, retrace, Clock::now()), LatestFrame::Wait::Finished);
}

TEST(TimingLog, OneLinePerEventInTheOrderTheyCame) {
  TimingLog log;
  const Clock::time_point zero{};
  log.run_started(zero + std::chrono::nanoseconds(100));
  log.presented(0, zero + std::chrono::nanoseconds(150));
  log.retrace_started(1, zero + std::chrono::nanoseconds(200), zero + std::chrono::nanoseconds(205), 0xd876e41d,
                      0x0000abcd);
  log.presented(1, zero + std::chrono::nanoseconds(300));
  log.run_ended(zero + std::chrono::nanoseconds(400));
  EXPECT_EQ(log.text(), "start 100\npresent 0 150\nretrace 1 200 205 d876e41d 0000abcd\npresent 1 300\nend 400\n");
}

}  // namespace
}  // namespace relief
