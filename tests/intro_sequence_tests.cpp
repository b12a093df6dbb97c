// The whole intro: its fork, the fades, the golden trace and the ways it ends.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/fakes.h"
#include "tests/support/sample_folder.h"
#include "tests/support/test_pc.h"

namespace relief {
namespace {

using test::sample_file;

// Runs the complete intro on a test PC with chosen files, speed rating and machine settings, then
// examines what was left: the recorded frames, the console, the folder, the video mode and the
// number of video stores. IntroRun does the whole run in its constructor, so the tests only read
// results. Frames are stored from index 0 while steps and retraces are counted from 1, hence the
// many "- 1" offsets. trace_line reduces a frame to its number and two checksums, the form in
// which the golden trace is kept.
std::string trace_line(const test::RecordedFrame& frame) {
  char line[64];
  std::snprintf(line, sizeof line, "%llu %08lx %08lx", static_cast<unsigned long long>(frame.number),
                crc32(0L, frame.screen.data(), static_cast<uInt>(frame.screen.size())),
                crc32(0L, frame.dac.data(), static_cast<uInt>(frame.dac.size())));
  return line;
}

// A run of the whole intro on the given files (none given: none there).
struct IntroRun {
  // The files and the console mode must be in place before machine.run, as the intro runs to its
  // end inside this constructor. Unless a test passes its own config, missing files are created
  // when opened.
  explicit IntroRun(const std::vector<std::uint8_t>* palette, const std::vector<std::uint8_t>* picture,
                    IntroOptions options = {}, PcConfig config = {.creates_missing_files = true},
                    bool interactive = false)
      : machine(config) {
    if (palette) machine.folder.write("logo.pal", *palette);
    if (picture) machine.folder.write("logo.bin", *picture);
    machine.console.interactive = interactive;
    exit_code = machine.run([&](RunTimeServices& real_run_time, PortIo& ports) {
      test::CountingRunTime run_time(real_run_time);
      // The destructor copies the count out however runIntro is left, by return or by exception.
      // It is declared after run_time, so it is destroyed first, while the counter still exists.
      struct Count {
        test::CountingRunTime& run_time;
        long& stores;
        ~Count() { stores = run_time.video_stores(); }
      } count{run_time, video_stores};
      runIntro(run_time, ports, options);
    });
  }
  const std::vector<test::RecordedFrame>& frames() const { return machine.recorder.frames; }

  test::TestPc machine;
  int exit_code = -1;
  long video_stores = 0;
};

const std::vector<std::uint8_t>& sample_palette() {
  // Read once at first use and shared by the tests, which take it by const reference.
  static const auto bytes = sample_file("logo.pal");
  return bytes;
}
const std::vector<std::uint8_t>& sample_picture() {
  static const auto bytes = sample_file("logo.bin");
  return bytes;
}

TEST(IntroSequence, TheSampleMatchesItsGoldenTraceFrameByFrame) {
  std::ifstream golden(std::string(RELIEF_SOURCE_DIR) + "/tests/golden/sample.trace");
  std::vector<std::string> expected;
  for (std::string line; std::getline(golden, line);) expected.push_back(line);
  const IntroRun run(&sample_palette(), &sample_picture());
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.machine.console.output, "") << "a good run prints nothing";
  // Only the common length is compared here and the totals afterwards, so a run that goes wrong
  // midway is reported by its first wrong frame and not merely by its length.
  for (std::size_t i = 0; i < std::min(expected.size(), run.frames().size()); ++i) {
    ASSERT_EQ(trace_line(run.frames()[i]), expected[i]) << "first wrong frame: " << i + 1;
  }
  ASSERT_EQ(run.frames().size(), expected.size());
}

TEST(IntroSequence, TheRatingDecidesOnTheSweepAndItsPacing) {
  constexpr long kProbeStores = 389052;
  // One full drawing leaves out row 0 and column 0: 319 * 199 = 63481 stores.
  constexpr long kFrameStores = 319 * 199;
  struct Case {
    std::int16_t rating;
    std::size_t retraces;
    long sweep_frames;
  };
  // The steps lie between 14 and 15, where the sweep's 93 drawings begin, and between 33 and 34,
  // where each of them also takes a retrace: 319 + 93 = 412.
  for (const Case& c : {Case{-1, 319, 0}, Case{14, 319, 0}, Case{15, 319, 93}, Case{33, 319, 93},
                        Case{34, 412, 93}, Case{255, 412, 93}, Case{15000, 412, 93}}) {
    const IntroRun run(&sample_palette(), &sample_picture(), IntroOptions{c.rating});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.frames().size(), c.retraces) << "rating " << c.rating;
    // The extra 1 is the drawing made with or without the sweep. Without it the total is 389052 +
    // 63481 = 452533; with it, 389052 + 94 * 63481 = 6356266.
    EXPECT_EQ(run.video_stores, kProbeStores + (c.sweep_frames + 1) * kFrameStores) << "rating " << c.rating;
  }
}

TEST(IntroSequence, TheRevealedScreenIsTheSameWithOrWithoutTheSweep) {
  const IntroRun with_sweep(&sample_palette(), &sample_picture());
  const IntroRun without(&sample_palette(), &sample_picture(), IntroOptions{14});
  ASSERT_EQ(with_sweep.frames().size(), 412u);
  ASSERT_EQ(without.frames().size(), 319u);
  for (std::size_t step = 0; step < 319; ++step) {
    // The sweep's 93 frames come first, so index 93 of the full run is the first fade step,
    // matching index 0 of the short one.
    ASSERT_EQ(with_sweep.frames()[93 + step].screen, without.frames()[step].screen) << "fade step " << step + 1;
    ASSERT_EQ(with_sweep.frames()[93 + step].dac, without.frames()[step].dac) << "fade step " << step + 1;
  }
}

TEST(IntroSequence, RowZeroAndColumnZeroKeepColourZeroThroughout) {
  const IntroRun run(&sample_palette(), &sample_picture());
  for (const auto& frame : run.frames()) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(frame.screen[static_cast<std::size_t>(x)], 0) << frame.number;
    for (int y = 0; y < 200; ++y) ASSERT_EQ(frame.screen[static_cast<std::size_t>(y * 320)], 0) << frame.number;
  }
}

TEST(Fade, EachChannelClimbsToItsTargetThenWhiteThenBlack) {
  std::vector<std::uint8_t> palette(768, 0);
  // These values are the first six channels: two ordinary targets and zero, the highest level a
  // register can hold, and three beyond it.
  const std::uint8_t targets[] = {0, 20, 63, 64, 200, 255};
  std::copy(std::begin(targets), std::end(targets), palette.begin());
  const IntroRun run(&palette, &sample_picture(), IntroOptions{14});
  ASSERT_EQ(run.frames().size(), 319u);
  const auto level_after = [&](int step, std::size_t channel) {
    // A rating of 14 leaves out the sweep, so frame n shows the registers after fade step n.
    return static_cast<int>(run.frames()[static_cast<std::size_t>(step - 1)].dac[channel]);
  };
  for (int step = 1; step <= 193; ++step) {
    EXPECT_EQ(level_after(step, 0), 0) << step;
    EXPECT_EQ(level_after(step, 1), std::min(step, 20)) << step;
    EXPECT_EQ(level_after(step, 2), std::min(step, 63)) << step;
    // A register holds 6 bits, so targets of 64 and above are never met and the level keeps
    // climbing and wrapping: 63 after step 63, 0 after step 64, 1 after step 65.
    for (std::size_t high : {3u, 4u, 5u}) EXPECT_EQ(level_after(step, high), step % 64) << step;
  }
  // From step 194 every channel climbs towards 63 whatever its target was: this one goes from 1 to
  // 63 in 62 steps, and the channel that rested at 20 moves on to 21.
  EXPECT_EQ(level_after(193, 3), 1);
  EXPECT_EQ(level_after(255, 3), 63);
  EXPECT_EQ(level_after(194, 1), 21);
  const auto all = [&](int step, int level) {
    const auto& dac = run.frames()[static_cast<std::size_t>(step - 1)].dac;
    return std::all_of(dac.begin(), dac.end(), [level](std::uint8_t v) { return v == level; });
  };
  // A channel still at 0 after step 193 needs 63 more steps, which is why white is complete at
  // 256.
  EXPECT_TRUE(all(256, 63)) << "white after step 256";
  // The way down takes one level a step, so 44 steps after white the level is 19, and after 63
  // steps, at 319, it is 0.
  EXPECT_TRUE(all(300, 63 - 44));
  EXPECT_TRUE(all(319, 0)) << "black after step 319";
}

TEST(IntroSequence, AMissingPaletteIsBlackThenWhiteThenBlackAgain) {
  const IntroRun run(nullptr, &sample_picture());
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_EQ(run.frames().size(), 412u);
  const auto uniform = [&](std::size_t frame, int level) {
    const auto& dac = run.frames()[frame - 1].dac;
    return std::all_of(dac.begin(), dac.end(), [level](std::uint8_t v) { return v == level; });
  };
  // With no palette bytes the targets are all 0, so nothing rises during the 93 sweep frames and
  // the first 193 fade steps; frame 287 is the first that may differ.
  for (std::size_t frame = 1; frame <= 93 + 193; ++frame) ASSERT_TRUE(uniform(frame, 0)) << frame;
  EXPECT_TRUE(uniform(93 + 256, 63));
  EXPECT_TRUE(uniform(412, 0));
  // Opening the missing palette created it, and it stays behind as an empty file.
  EXPECT_EQ(run.machine.folder.entries(), (std::vector<std::string>{"logo.bin", "logo.pal"}));
  EXPECT_TRUE(run.machine.folder.read("logo.pal").empty());
}

TEST(IntroSequence, AMissingPictureEndsInTheReportAfterThePalettePhase) {
  for (bool interactive : {false, true}) {
    // The explicit empty config replaces IntroRun's default, so this run does not ask for missing
    // files to be created.
    const IntroRun run(&sample_palette(), nullptr, {}, {}, interactive);
    EXPECT_EQ(run.exit_code, 255);
    std::string expected = "\r\nFile not found in module KARVEN   at address 1000:0080\r\n";
    // Only an interactive console gets the prompt, and with it exactly one wait for a key.
    if (interactive) expected += "\r\nHit any key to return to system\r\n";
    EXPECT_EQ(run.machine.console.output, expected);
    EXPECT_EQ(run.machine.console.key_waits, interactive ? 1 : 0);
    EXPECT_EQ(run.machine.pc->adapter().mode(), VideoMode::Text80x25) << "back in the start-up mode";
    EXPECT_TRUE(run.frames().empty());
  }
}

TEST(IntroSequence, FailuresBeforeGraphicsLeaveTheTextModeAndTheFolderAlone) {
  struct Case {
    const char* what;
    PcConfig config;
    const char* report;
  };
  // Each case breaks one start-up step: a far heap that ends 100 past its start has no room for
  // the picture buffer, and the other machine lacks the graphics mode. The differing addresses in
  // the reports tell which call failed.
  const Case cases[] = {
      {"no memory for the picture", PcConfig{.far_heap_end = RealModeMemory::kFarHeapStart + 100},
       "\r\nOut of memory in module KARVEN   at address 1000:0010\r\n"},
      {"no mode 13", PcConfig{.has_graphics_mode = false},
       "\r\nIllegal function call in module KARVEN   at address 1000:0020\r\n"},
  };
  for (const Case& c : cases) {
    const IntroRun run(nullptr, nullptr, {}, c.config);
    EXPECT_EQ(run.exit_code, 255) << c.what;
    EXPECT_EQ(run.machine.console.output, c.report) << c.what;
    // The folder began empty, so any entry now would have been made by the failed run.
    EXPECT_TRUE(run.machine.folder.entries().empty()) << c.what;
  }
}

TEST(IntroSequence, ACompleteRunEndsInEightyColumnTextAndPrintsNothing) {
  const IntroRun run(&sample_palette(), &sample_picture());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.machine.console.output, "");
  EXPECT_EQ(run.machine.pc->adapter().mode(), VideoMode::Text80x25);
  // The folder still holds just the two files it was given.
  EXPECT_EQ(run.machine.folder.entries(), (std::vector<std::string>{"logo.bin", "logo.pal"}));
}

}  // namespace
}  // namespace relief
