// play --timing-log's record: what the window's runs tell their observer, as text.
#include "tools/play/timing_log.h"

#include <gtest/gtest.h>

namespace relief::tool {
namespace {

TEST(TimingLog, OneLinePerEventInTheOrderTheyCame) {
  TimingLog log;
  using Clock = TimingLog::Clock;
  const Clock::time_point zero{};
  const std::array<std::uint8_t, kScreenBytes> screen{};
  DacLevels dac{};
  for (std::size_t i = 0; i < dac.size(); ++i) dac[i] = static_cast<std::uint8_t>(i % 64);
  log.run_started(zero + std::chrono::nanoseconds(100));
  log.presented(0, zero + std::chrono::nanoseconds(150));
  log.retrace_started(FrameView{1, 0, VideoMode::Graphics320x200, screen, dac}, zero + std::chrono::nanoseconds(200),
                      zero + std::chrono::nanoseconds(205));
  log.presented(1, zero + std::chrono::nanoseconds(300));
  log.run_ended(zero + std::chrono::nanoseconds(400));
  // The CRCs as the trace prints them (zlib's of 64,000 zero bytes and of those levels).
  EXPECT_EQ(log.text(), "start 100\npresent 0 150\nretrace 1 200 205 7dc291ab 13d08a0e\npresent 1 300\nend 400\n");
}

}  // namespace
}  // namespace relief::tool
