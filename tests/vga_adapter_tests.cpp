// The emulated VGA: DAC ports, input status timing, frames at retrace starts.
#include <gtest/gtest.h>

#include "platform/vga/vga_adapter.h"
#include "tests/support/test_pc.h"

namespace relief {
namespace {

// Drives the emulated VGA through its ports on a virtual clock and checks the values read back,
// the clock and the frames handed to a sink. Most tests share the fixture's one clock and adapter:
// a palette entry is written by index through 0x3C8 and read by index through 0x3C7, its three
// levels passing through 0x3C9 in turn. Tests that need another start time or a cost per store
// build their own pair.
struct AdapterFixture : ::testing::Test {
  VirtualClock clock{kPowerOnTime};
  VgaAdapter adapter{clock};

  void write_entry(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    adapter.outPort(0x3C8, index);
    adapter.outPort(0x3C9, r);
    adapter.outPort(0x3C9, g);
    adapter.outPort(0x3C9, b);
  }
  std::array<std::uint8_t, 3> read_entry(std::uint8_t index) {
    adapter.outPort(0x3C7, index);
    const std::uint8_t r = adapter.inPort(0x3C9);
    const std::uint8_t g = adapter.inPort(0x3C9);
    return {r, g, adapter.inPort(0x3C9)};
  }
};

TEST_F(AdapterFixture, DacKeepsTheLowSixBitsOfEachWrite) {
  // Only the low six bits stay: 64 becomes 0, 200 becomes 200 - 192 = 8, and 63 fits as it is.
  write_entry(7, 64, 200, 63);
  EXPECT_EQ(read_entry(7), (std::array<std::uint8_t, 3>{0, 8, 63}));
}

TEST_F(AdapterFixture, DacIndexMovesOnAfterBlueAndWrapsAt256) {
  adapter.outPort(0x3C8, 255);
  // Six writes after one index fill two entries: 1, 2, 3 go to entry 255 and 4, 5, 6 to entry 0.
  for (int level = 1; level <= 6; ++level) adapter.outPort(0x3C9, static_cast<std::uint8_t>(level));
  EXPECT_EQ(read_entry(255), (std::array<std::uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(read_entry(0), (std::array<std::uint8_t, 3>{4, 5, 6}));
  adapter.outPort(0x3C7, 255);
  // These three reads use up entry 255, so the next one gives the red of entry 0.
  for (int i = 0; i < 3; ++i) adapter.inPort(0x3C9);
  EXPECT_EQ(adapter.inPort(0x3C9), 4) << "the read index wraps to entry 0 too";
}

TEST_F(AdapterFixture, WritingTheIndexRestartsTheColourSequence) {
  adapter.outPort(0x3C8, 9);
  adapter.outPort(0x3C9, 50);  // red only, then a new index
  // If the lone 50 still counted, 10 would land as green and the entry would read 50, 10, 20.
  write_entry(9, 10, 20, 30);
  EXPECT_EQ(read_entry(9), (std::array<std::uint8_t, 3>{10, 20, 30}));
}

TEST_F(AdapterFixture, PortsNothingDrivesReadAsFF) {
  EXPECT_EQ(adapter.inPort(0x3C8), 0xFF);
  EXPECT_EQ(adapter.inPort(0x60), 0xFF);
}

TEST_F(AdapterFixture, StatusBit3FollowsTheRetraceSchedule) {
  struct Case {
    EmulatedTime time;
    bool in_retrace;
  };
  // The retrace covers its first tick but not its end, so both sides of each edge are tried; the
  // last case shows that it comes back every frame.
  const Case cases[] = {{kRetraceTicks, false},      {kFrameTicks - 1, false},      {kFrameTicks, true},
                        {kFrameTicks + kRetraceTicks - 1, true}, {kFrameTicks + kRetraceTicks, false},
                        {5 * kFrameTicks, true}};
  for (const Case& c : cases) {
    // Each case needs its own clock, as a status read can move the time on.
    VirtualClock at(c.time);
    VgaAdapter probe(at);
    EXPECT_EQ((probe.inPort(0x3DA) & 0x08) != 0, c.in_retrace) << "at tick " << c.time;
  }
}

TEST_F(AdapterFixture, ModeThirteenRefreshesAt70Point0863Hertz) {
  EXPECT_NEAR(static_cast<double>(kTicksPerSecond) / kFrameTicks, 70.0863, 0.0001);
  EXPECT_NEAR(static_cast<double>(kRetraceTicks) / kTicksPerSecond * 1e6, 63.6, 0.1);
}

TEST_F(AdapterFixture, APollingLoopSkipsToEachEdgeInsteadOfSpinning) {
  // Nothing else in the loop moves the clock, so the status read itself must carry it to the edge.
  int reads = 0;
  while ((adapter.inPort(0x3DA) & 0x08) == 0) ++reads;
  EXPECT_EQ(clock.now(), kFrameTicks) << "the loop ends exactly at the retrace start";
  EXPECT_LE(reads, 1);
  while ((adapter.inPort(0x3DA) & 0x08) != 0) {
  }
  EXPECT_EQ(clock.now(), kFrameTicks + kRetraceTicks);
}

TEST_F(AdapterFixture, EveryRetraceStartReachesTheSinkWithTheStateOfThatMoment) {
  test::FrameRecorder recorder;
  adapter.set_frame_sink(&recorder);
  adapter.set_mode(VideoMode::Graphics320x200);
  adapter.store_video_byte(5, 42);
  // Retraces start at one, two and three frames, so ten ticks past the third gives exactly three.
  clock.wait_until(3 * kFrameTicks + 10);
  adapter.sync();
  write_entry(0, 1, 2, 3);
  // An assertion, since the lines below index the third frame.
  ASSERT_EQ(recorder.frames.size(), 3u);
  EXPECT_EQ(recorder.frames[2].number, 3u);
  EXPECT_EQ(recorder.frames[2].screen[5], 42);
  EXPECT_EQ(recorder.frames[2].dac[0], 0) << "the DAC write came after the retrace start";
}

TEST(ChargedAdapter, ChargedStoresShowAHalfDrawnFrameAtTheRetrace) {
  VirtualClock clock{kPowerOnTime};
  // A store costs a hundredth of a frame, so 200 stores span about two frames and the first
  // retrace finds about 100 of them done.
  VgaAdapter adapter(clock, true, {.video_store = kFrameTicks / 100, .port_access = 0});
  test::FrameRecorder recorder;
  adapter.set_frame_sink(&recorder);
  for (std::uint16_t offset = 0; offset < 200; ++offset) adapter.store_video_byte(offset, 1);
  ASSERT_FALSE(recorder.frames.empty());
  const auto& first = recorder.frames.front().screen;
  const auto drawn = std::count(first.begin(), first.begin() + 200, 1);
  EXPECT_GT(drawn, 90);
  EXPECT_LT(drawn, 110);
}

TEST_F(AdapterFixture, ModeThirteenClearsTheScreenAndLoadsTheDefaultPalette) {
  // Stored before the mode is set, so that the clearing shows.
  adapter.store_video_byte(100, 9);
  adapter.set_mode(VideoMode::Graphics320x200);
  EXPECT_EQ(adapter.screen()[100], 0);
  EXPECT_EQ(read_entry(1), (std::array<std::uint8_t, 3>{0, 0, 42}));
  EXPECT_EQ(read_entry(15), (std::array<std::uint8_t, 3>{63, 63, 63}));
  EXPECT_EQ(read_entry(31), (std::array<std::uint8_t, 3>{63, 63, 63}));
  EXPECT_EQ(read_entry(32), (std::array<std::uint8_t, 3>{0, 0, 63}));
  EXPECT_EQ(read_entry(40), (std::array<std::uint8_t, 3>{63, 0, 0}));
  EXPECT_EQ(read_entry(247), (std::array<std::uint8_t, 3>{11, 12, 16}));
  EXPECT_EQ(read_entry(248), (std::array<std::uint8_t, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace relief
