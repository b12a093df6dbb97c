// The speed probe: its workload and the rating bands, edges included.
#include <gtest/gtest.h>

#include <cmath>

#include "intro/phases.h"
#include "tests/support/test_pc.h"

namespace relief {
namespace {

// The rating is first tested as a plain function of elapsed seconds, then through the probe on an
// emulated machine where a store to video memory is given a chosen cost. With one tick a store and
// free port access, elapsed time is a count of stores, which makes the workload exact. nextafter
// gives the next float up, so those pairs pin the last value of one band and the first of the
// next.
TEST(SpeedRating, ElapsedTimesGiveTheRatingsOfTheirBands) {
  struct Case {
    float elapsed;
    std::int16_t rating;
  };
  const Case cases[] = {
      {0.0f, 255},         {-86400.0f, 255},   {0.0001f, 255},     {std::nextafter(0.0001f, 1.0f), 15000},
      {0.01f, 150},        {0.04f, 37},        {0.044444442f, 34}, {std::nextafter(0.044444442f, 1.0f), 33},
      {0.045f, 33},        {0.05f, 30},        {0.046875f, 32},    {0.0546875f, 27},
      {0.1f, 15},          {0.10169491f, 15},  {std::nextafter(0.10169491f, 1.0f), 14},
      {0.11f, 13},         {1.0f, 1},          {2.0f, 1},          {6.0f, 0},
      {10.0f, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(speedRatingFor(c.elapsed), c.rating) << "elapsed " << c.elapsed;
  }
}

TEST(SpeedProbe, MakesEverySeparateStoreAndClearsTheTopOfTheScreen) {
  // One tick a store: the clock then counts the stores that reached video memory.
  test::TestPc machine(PcConfig{.costs = {.video_store = 1, .port_access = 0}});
  std::int16_t rating = 0;
  EmulatedTime elapsed = 0;
  std::vector<std::uint8_t> screen;
  machine.run([&](RunTimeServices& run_time, PortIo& ports) {
    IntroState state(run_time, ports);
    run_time.setScreenMode({0, 0}, kGraphicsMode);
    run_time.setByteAccessBase(kVideoSegment);
    // Filled ten offsets past the probe's last store, so that a store too many would show. These
    // pokes cost ticks as well, which is why the clock is read after them.
    for (std::uint16_t offset = 0; offset <= 32330; ++offset) run_time.pokeByte(offset, 7);
    const EmulatedTime before = machine.clock.now();
    probeSpeed(state);
    elapsed = machine.clock.now() - before;
    rating = state.speedRating;
    const auto shown = machine.pc->adapter().screen();
    // Copied inside the run, because its end switches the adapter back to the start-up mode.
    screen.assign(shown.begin(), shown.end());
  });
  // More than the 32,321 offsets touched: the probe stores to the same places again and again,
  // about twelve times on average.
  EXPECT_EQ(elapsed, 389052);
  EXPECT_EQ(rating, 255) << "389,052 ticks are far below a hundredth of a second";
  EXPECT_TRUE(std::all_of(screen.begin(), screen.begin() + 32321, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(screen[32321], 7) << "offset 32,320 is the probe's last store";
}

TEST(SpeedProbe, AForcedRatingReplacesTheResultButNotTheStores) {
  test::TestPc machine(PcConfig{.costs = {.video_store = 1, .port_access = 0}});
  std::int16_t rating = 0;
  EmulatedTime elapsed = 0;
  machine.run([&](RunTimeServices& run_time, PortIo& ports) {
    IntroState state(run_time, ports, IntroOptions{.forcedSpeedRating = 20});
    const EmulatedTime before = machine.clock.now();
    probeSpeed(state);
    elapsed = machine.clock.now() - before;
    rating = state.speedRating;
  });
  EXPECT_EQ(rating, 20);
  // The same count as without a forced rating, so the probe takes as long as before.
  EXPECT_EQ(elapsed, 389052);
}

TEST(SpeedProbe, AProbeAcrossMidnightRates255) {
  // The stores take 0.05 s and start 0.02 s before midnight.
  const EmulatedTime store = kTicksPerSecond / 20 / 389052 + 1;
  // Adding 1 to the cost of a store makes up for a remainder lost in the division, so the total
  // does not fall short of 0.05 s.
  test::TestPc machine(PcConfig{.costs = {.video_store = store, .port_access = 0},
                                .time_of_day_at_zero = 86400.0 - 0.02});
  std::int16_t rating = 0;
  machine.run([&](RunTimeServices& run_time, PortIo& ports) {
    IntroState state(run_time, ports);
    probeSpeed(state);
    rating = state.speedRating;
  });
  // The timer starts near 86,399.98 and ends near 0.03, so the difference is about -86,399.95, and
  // negative times rate 255. Without midnight, 0.05 s would rate 30.
  EXPECT_EQ(rating, 255);
}

}  // namespace
}  // namespace relief
