// setDacEntry, getDacEntry and waitRetrace against the emulated adapter.
#include <gtest/gtest.h>

#include "intro/phases.h"
#include "platform/vga/vga_adapter.h"
#include "tests/support/fakes.h"

namespace relief {
namespace {

// Members are built in the order they stand: the adapter runs on the clock, ports wraps the
// adapter and counts status reads, and state hands ports and run_time to the intro's routines.
struct ColourRegisters : ::testing::Test {
  VirtualClock clock{kPowerOnTime};
  VgaAdapter adapter{clock};
  test::CountingPorts ports{adapter};
  test::NoRunTime run_time;
  IntroState state{run_time, ports};

  void wait(std::int16_t count) { waitRetrace(state, count); }
};

TEST_F(ColourRegisters, SetThenGetGivesTheSameLevels) {
  std::int16_t index = 17, red = 1, green = 32, blue = 63;
  setDacEntry(state, index, red, green, blue);
  // Starting from -1, which is no valid level, shows that the call writes these.
  std::int16_t r = -1, g = -1, b = -1;
  getDacEntry(state, index, r, g, b);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(g, 32);
  EXPECT_EQ(b, 63);
}

TEST_F(ColourRegisters, OnlyTheLowBitsOfEachArgumentReachTheAdapter) {
  struct Case {
    std::int16_t index, red;
    std::size_t entry;
    std::uint8_t kept;
  };
  // A level keeps its low six bits and the index its low eight: 200 is 192 + 8 and gives 8, 300 is
  // 256 + 44 and gives 44, and index -1 gives entry 255.
  for (const Case& c : {Case{5, 64, 5, 0}, Case{6, 200, 6, 8}, Case{256, 7, 0, 7}, Case{-1, 300, 255, 44}}) {
    std::int16_t index = c.index, red = c.red, green = 0, blue = 0;
    setDacEntry(state, index, red, green, blue);
    EXPECT_EQ(adapter.dac()[c.entry * 3], c.kept) << "index " << c.index << " red " << c.red;
  }
  std::int16_t index = 6, r = 0, g = 0, b = 0;
  getDacEntry(state, index, r, g, b);
  EXPECT_EQ(r, 8) << "read back as 0 to 255 with the upper byte 0";
}

TEST_F(ColourRegisters, ACountOfZeroOrLessReadsNoPort) {
  for (std::int16_t count : {std::int16_t{0}, std::int16_t{-1}, std::int16_t{-32768}}) {
    wait(count);
    EXPECT_EQ(ports.status_reads, 0) << count;
    EXPECT_EQ(clock.now(), kPowerOnTime);
  }
}

TEST_F(ColourRegisters, ReturnsAtTheStartOfTheCountthRetraceAfterTheCall) {
  wait(1);
  EXPECT_EQ(clock.now(), kFrameTicks);
  // The clock now stands at the start of a retrace already counted, so three more end at frame 4,
  // not 3.
  wait(3);
  EXPECT_EQ(clock.now(), 4 * kFrameTicks);
}

TEST_F(ColourRegisters, CalledDuringARetraceLetsItPassAndWaitsForTheNext) {
  // Half-way through the retrace that starts the third frame.
  clock.wait_until(2 * kFrameTicks + kRetraceTicks / 2);
  wait(1);
  EXPECT_EQ(clock.now(), 3 * kFrameTicks);
}

TEST_F(ColourRegisters, TheCallersCountIsNeverWritten) {
  std::int16_t count = 2;
  // Called directly because the wait helper takes its count by value, where a write to it would go
  // unseen.
  waitRetrace(state, count);
  EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace relief
