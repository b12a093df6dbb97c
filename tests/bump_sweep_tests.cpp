// runBumpSweep: the light's path, its pacing, and every pixel of a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/support/fakes.h"
#include "tests/support/sweep_set_up.h"
#include "tests/support/test_pc.h"

namespace relief {
namespace {

// Notes the light at the first status read of each frame: one per waitRetrace.
class LightWatcher final : public PortIo {
 public:
  explicit LightWatcher(PortIo& next) : next_(next) {}
  std::uint8_t inPort(std::uint16_t port) override {
    // The status port is polled many times while waiting for one retrace, so a reading counts when
    // the frame number in outer has changed. last_frame_ starts at 0 and the first frame is 1, so
    // frame 1 is noted as well. The test on the port comes first, which keeps other port reads
    // from touching state.
    if (port == 0x3DA && state->outer != last_frame_) {
      last_frame_ = state->outer;
      path.emplace_back(state->lightX, state->lightVelocity);
    }
    return next_.inPort(port);
  }
  void outPort(std::uint16_t port, std::uint8_t value) override { next_.outPort(port, value); }
  const IntroState* state = nullptr;
  std::vector<std::pair<std::int16_t, std::int16_t>> path;

 private:
  PortIo& next_;
  std::int16_t last_frame_ = 0;
};

// What one sweep leaves behind, copied out of the emulated machine so that the tests can examine
// it after the machine is gone.
struct SweepRun {
  std::vector<std::pair<std::int16_t, std::int16_t>> path;
  std::vector<test::RecordedFrame> frames;
  std::vector<std::uint8_t> picture_after;
  long video_stores = 0;
};

// Loads `picture` (any length up to the buffer's) and runs the sweep alone at `rating`.
SweepRun sweep(const std::vector<std::uint8_t>& picture, std::int16_t rating) {
  test::TestPc machine;
  machine.folder.write("logo.bin", test::memory_image(picture));
  SweepRun run;
  // The wrappers and the state exist only inside this function, so the results are copied into run
  // before it returns.
  machine.run([&](RunTimeServices& real_run_time, PortIo& real_ports) {
    test::CountingRunTime run_time(real_run_time);
    LightWatcher ports(real_ports);
    IntroState state(run_time, ports);
    // Must be set before the first read of the status port, since LightWatcher follows this
    // pointer there without checking it.
    ports.state = &state;
    test::set_up_to_the_sweep(state);
    // Set after the set-up, so that the sweep sees the test's rating whatever the set-up leaves
    // there.
    state.speedRating = rating;
    runBumpSweep(state);
    run.path = ports.path;
    run.video_stores = run_time.video_stores();
    // The byte access base is shared state that the sweep may have moved, so it is pointed at the
    // picture again before reading back.
    run_time.setByteAccessBase(state.imageBuffer);
    for (std::uint16_t i = 0; i < 64000; ++i) run.picture_after.push_back(run_time.peekByte(i));
  });
  run.frames = std::move(machine.recorder.frames);
  return run;
}

// The expected brightness: 250 at (125, 125), falling by 2 per unit of distance, rounded, and
// never below 0. For a = 122 and b = 121 the squared distance is 9 + 16 = 25, so the level is 250
// - 10 = 240.
int light_level(int a, int b) {
  const int squared = (125 - a) * (125 - a) + (125 - b) * (125 - b);
  return std::max(0, 250 - static_cast<int>(std::lround(2 * std::sqrt(squared))));
}

TEST(BumpSweep, TheLightFollowsItsFixedPath) {
  const std::int16_t expected_x[93] = {
      -126, -121, -115, -108, -100, -91, -81, -70, -58, -45, -31, -16, 0,  17,   34,   51,   68,   85,   102,
      119,  136,  153,  170,  187,  204, 221, 237, 252, 266, 279, 291, 302, 312,  321,  329,  336,  342,  347,
      351,  354,  356,  357,  357,  356, 354, 351, 347, 342, 336, 329, 321, 312,  302,  291,  279,  266,  252,
      237,  221,  204,  187,  170,  153, 136, 119, 102, 85,  68,  51,  34,  17,   0,    -16,  -31,  -45,  -58,
      -70,  -81,  -91,  -100, -108, -115, -121, -126, -130, -133, -135, -136, -136, -135, -133, -130, -126};
  const SweepRun run = sweep(std::vector<std::uint8_t>(64000, 90), 255);
  // An ASSERT, not an EXPECT, because the lines below index up to entry 92.
  ASSERT_EQ(run.path.size(), 93u) << "one retrace wait after every frame";
  for (std::size_t frame = 0; frame < 93; ++frame) {
    EXPECT_EQ(run.path[frame].first, expected_x[frame]) << "frame " << frame + 1;
  }
  // The velocity noted with a frame is the step that led to its position: -16 to 0 is 16 here, 357
  // to 357 is 0 in frame 43, and -130 to -126 is 4 in frame 93.
  EXPECT_EQ(run.path[12].second, 16);
  EXPECT_EQ(run.path[42].second, 0);
  EXPECT_EQ(run.path[92].second, 4);
  EXPECT_EQ(run.frames.front().screen, run.frames.back().screen) << "frame 93 equals frame 1";
}

TEST(BumpSweep, PacingStartsAtRating34) {
  const std::vector<std::uint8_t> flat(64000, 90);
  for (auto [rating, waits] : {std::pair{15, 0}, {33, 0}, {34, 93}, {255, 93}}) {
    const SweepRun run = sweep(flat, static_cast<std::int16_t>(rating));
    // LightWatcher sees a frame only through its status reads, so an empty path means that the
    // sweep never waited for a retrace.
    EXPECT_EQ(run.path.size(), static_cast<std::size_t>(waits)) << "rating " << rating;
    // The top row and the left column are not drawn, which leaves 319 * 199 = 63,481 stores per
    // frame. The count is the same with and without pacing.
    EXPECT_EQ(run.video_stores, 93L * 319 * 199) << "rating " << rating;
  }
}

TEST(BumpSweep, AFlatPictureShowsTheSpotOfLight) {
  const SweepRun run = sweep(std::vector<std::uint8_t>(64000, 90), 255);
  const auto& frame_13 = run.frames[12].screen;  // lightX = 0
  // On a flat picture the slopes are 0, and in row 100 the vertical distance is 0 too, so
  // brightness depends on x alone: x = 10 gives 250 - 20 = 230, and x = 125 gives 0.
  for (int x = 1; x < 320; ++x) {
    EXPECT_EQ(frame_13[static_cast<std::size_t>(100 * 320 + x)], x <= 125 ? 250 - 2 * x : 0) << "x " << x;
  }
  const auto& frame_1 = run.frames[0].screen;  // lightX = -126: everything dark
  // The nearest drawn column, x = 1, is 127 away from the light. The distance is capped at 125,
  // which already gives level 0.
  EXPECT_TRUE(std::all_of(frame_1.begin(), frame_1.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(BumpSweep, EveryPixelFollowsTheSlopesTowardsTheLight) {
  // Random heights, with bytes past the picture that the last row and column read.
  std::mt19937 random(7);
  // One row more than the 64,000 pixels: the last pixel, 63,999, reads its lower neighbour at
  // 64,319. The seed is fixed, so a failure can be repeated.
  std::vector<std::uint8_t> picture(64320);
  for (auto& byte : picture) byte = static_cast<std::uint8_t>(random());
  const SweepRun run = sweep(picture, 255);
  // The light is at 17, 237 and 329 in these frames: near the left edge, towards the right, and
  // past the right edge.
  for (int frame : {14, 27, 50}) {
    const int light_x = run.path[static_cast<std::size_t>(frame - 1)].first;
    const auto& screen = run.frames[static_cast<std::size_t>(frame - 1)].screen;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        const std::size_t at = static_cast<std::size_t>(y * 320 + x);
        int expected = 0;
        if (y > 0 && x > 0) {
          const int centre = picture[at];
          // The vertical cap is 124 and the horizontal one 125, so a stays at 1 or more while b
          // can reach 0. With centre 90, the pixel below 95 and y = 110, the difference is 95 - 90
          // - 10 = -5, so a = 120.
          const int a = 125 - std::min(std::abs(picture[at + 320] - centre - (y - 100)), 124);
          // In column 319 the right-hand neighbour is the first pixel of the next row, as the
          // picture is one unbroken run of bytes.
          const int b = 125 - std::min(std::abs(picture[at + 1] - centre - (x - light_x)), 125);
          expected = light_level(a, b);
        }
        // Stops at the first wrong pixel, which keeps one mistake from printing thousands of
        // failures.
        ASSERT_EQ(screen[at], expected) << "frame " << frame << " pixel (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_TRUE(std::equal(run.picture_after.begin(), run.picture_after.end(), picture.begin()))
      << "the picture is never changed";
}

}  // namespace
}  // namespace relief
