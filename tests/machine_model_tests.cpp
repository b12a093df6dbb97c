// Emulated machine speeds: the probe measures each model's rating through the
// same code path as on a real PC, and the intro takes the road that rating
// asks for, as a display of that machine would have shown it.
#include <gtest/gtest.h>

#include <algorithm>

#include "intro/phases.h"
#include "intro/timeline.h"
#include "platform/hosts/headless/headless_host.h"
#include "tests/support/sample_folder.h"
#include "tests/support/test_pc.h"
#include "tools/base/tool_errors.h"
#include "tools/cli/machine_option.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {
namespace {

using test::kSampleDir;
constexpr auto kSweepFrames = static_cast<std::size_t>(relief::kSweepFrames);
constexpr auto kFadeSteps = static_cast<std::size_t>(relief::kFadeSteps);

enum class Road { NoSweep, Unpaced, Paced };

Road road_for(std::int16_t rating) {
  if (rating <= 14) return Road::NoSweep;
  return rating <= 33 ? Road::Unpaced : Road::Paced;
}

Recording run_on(const std::string& machine) {
  return record_intro(IntroRun{kSampleDir.string(), machine, std::nullopt});
}

const Recording& fast_machine() {
  static const Recording recording = run_on("");
  return recording;
}

// How many frames of the run show a complete sweep frame of the fast machine's.
std::size_t complete_sweep_frames(const Recording& recording) {
  const auto& sweep = fast_machine().frames;
  const auto is_complete = [&sweep](const FramePtr& frame) {
    return std::any_of(sweep.begin(), sweep.begin() + kSweepFrames, [&](const FramePtr& s) { return *s == *frame; });
  };
  return static_cast<std::size_t>(std::count_if(recording.frames.begin(), recording.frames.end(), is_complete));
}

TEST(MachineModels, EachModelRatesAsDocumentedAndTakesItsRoad) {
  struct Case {
    const char* machine;
    std::int16_t rating;
    std::size_t retraces;
  };
  // The README's table.
  const Case cases[] = {{"386sx16", 4, 351},    {"386dx40", 8, 335},    {"486sx25", 16, 421},
                        {"486dx33", 21, 408},   {"486dx2-66", 48, 415}, {"pentium100", 128, 413},
                        {"3900000", 15, 433},   {"8700000", 38, 415}};
  for (const Case& c : cases) {
    const Recording recording = run_on(c.machine);
    EXPECT_EQ(recording.speed_rating, c.rating) << c.machine;
    EXPECT_EQ(recording.frames.size(), c.retraces) << c.machine;
    // The fade is one step per retrace on every model, and the run ends with it.
    ASSERT_GE(recording.frames.size(), kFadeSteps) << c.machine;
    const auto& fast = fast_machine().frames;
    for (std::size_t step = 1; step <= kFadeSteps; ++step) {
      ASSERT_EQ(*recording.frames[recording.frames.size() - kFadeSteps + step - 1],
                *fast[fast.size() - kFadeSteps + step - 1])
          << c.machine << " fade step " << step;
    }
    const std::size_t complete = complete_sweep_frames(recording);
    switch (road_for(c.rating)) {
      case Road::NoSweep:
        EXPECT_EQ(complete, 0u) << c.machine << ": no sweep";
        break;
      case Road::Unpaced:
        // Frames are drawn while the display shows them: most retraces catch one half-drawn.
        EXPECT_LT(complete, kSweepFrames / 4) << c.machine;
        EXPECT_GT(recording.frames.size(), kFadeSteps + kSweepFrames / 2) << c.machine << ": the sweep was shown";
        break;
      case Road::Paced:
        EXPECT_EQ(complete, kSweepFrames) << c.machine << ": every sweep frame shown whole";
        break;
    }
  }
}

TEST(MachineModels, TheFastMachineIsTheDefaultTrace) {
  EXPECT_EQ(fast_machine().speed_rating, 255);
  EXPECT_EQ(fast_machine().frames.size(), kSweepFrames + kFadeSteps);
  EXPECT_EQ(complete_sweep_frames(fast_machine()), kSweepFrames + 0);
}

TEST(MachineModels, AnUnpacedSweepBuildsUpRowByRow) {
  // A retrace that falls mid-frame shows the new frame above the row being
  // drawn and the one before below it.
  const Recording recording = run_on("486dx33");
  const auto& sweep = fast_machine().frames;
  std::size_t torn = 0;
  for (const FramePtr& frame : recording.frames) {
    for (std::size_t k = 1; k < kSweepFrames; ++k) {
      const DisplayFrame& newer = *sweep[k];
      const DisplayFrame& older = *sweep[k - 1];
      const auto split = std::mismatch(frame->pixels.begin(), frame->pixels.end(), newer.pixels.begin()).first -
                         frame->pixels.begin();
      const auto split_row = static_cast<std::size_t>(split) / 320;
      if (split_row < 2 || split_row > 198) continue;
      // From the row being drawn on, the older frame shows.
      if (std::equal(frame->pixels.begin() + static_cast<std::ptrdiff_t>((split_row + 1) * 320), frame->pixels.end(),
                     older.pixels.begin() + static_cast<std::ptrdiff_t>((split_row + 1) * 320))) {
        ++torn;
        break;
      }
    }
  }
  EXPECT_GT(torn, kSweepFrames / 2);
}

// The probe alone on an emulated PC of the given speed, started at a time of day.
std::int16_t probe_rating(const std::string& machine, double time_of_day_at_zero) {
  PcConfig config;
  config.costs = machine_option_costs(machine);
  config.time_of_day_at_zero = time_of_day_at_zero;
  std::int16_t rating = 0;
  test::RecordingConsole console;
  run_headless(
      [&rating](RunTimeServices& run_time, PortIo& ports) {
        IntroState state(run_time, ports);
        probeSpeed(state);
        rating = state.speedRating;
      },
      config, console);
  return rating;
}

TEST(MachineModels, TheRoadDoesNotHingeOnWhereTheProbeStarts) {
  // The timer counts whole hundredths, as a float that near noon moves in
  // 1/256 s steps; the pattern of both repeats every 25 hundredths. Each
  // model's probe time lies far enough from the band edges that wherever it
  // starts, it takes the same road.
  constexpr double kNoon = 12.0 * 60 * 60;
  for (const MachineModel& model : machine_models()) {
    const std::string machine(model.name);
    const Road road = road_for(run_on(machine).speed_rating);
    for (int hundredth = 0; hundredth < 25; ++hundredth) {
      for (double within_s : {0.001, 0.006}) {
        const double start = kNoon + hundredth / 100.0 + within_s;
        EXPECT_EQ(road_for(probe_rating(machine, start)), road) << machine << " starting at " << start;
      }
    }
  }
}

TEST(MachineModels, RatingsAreTheSameOnEveryRun) {
  for (const char* machine : {"486sx25", "486dx2-66"}) {
    EXPECT_EQ(run_on(machine).speed_rating, run_on(machine).speed_rating) << machine;
    EXPECT_EQ(run_on(machine).frames.size(), run_on(machine).frames.size()) << machine;
  }
}

TEST(MachineModels, CostsComeFromTheModelOrTheNumber) {
  const AccessCosts isa = machine_costs("386sx16").value();
  EXPECT_EQ(isa.video_store, kTicksPerSecond / 1'000'000);
  EXPECT_EQ(isa.port_access, kTicksPerSecond / 1'000'000);
  const AccessCosts numeric = machine_costs("5000000").value();
  EXPECT_EQ(numeric.video_store, kTicksPerSecond / 5'000'000);
  EXPECT_EQ(numeric.port_access, numeric.video_store);
  EXPECT_EQ(machine_costs("")->video_store, 0);
  EXPECT_EQ(machine_costs("")->port_access, 0);
  for (const char* bad : {"8086", "5e6", "-5", "9999", "1000000001", "12abc", " 386sx16"}) {
    EXPECT_FALSE(machine_costs(bad).has_value()) << bad;
    // The PC names no machine for it: to the tool's user that is a usage error.
    EXPECT_THROW(machine_option_costs(bad), ToolError) << bad;
  }
  EXPECT_TRUE(machine_costs("10000").has_value());
  EXPECT_TRUE(machine_costs("1000000000").has_value());
  EXPECT_EQ(machine_option_costs("486dx33").video_store, machine_costs("486dx33")->video_store);
  // Names as users write them: in any case.
  EXPECT_EQ(machine_costs("486DX33")->video_store, machine_costs("486dx33")->video_store);
  EXPECT_EQ(find_machine_model("Pentium100"), find_machine_model("pentium100"));
  EXPECT_EQ(find_machine_model("pentium"), nullptr);
}

TEST(MachineModels, AnUnknownNameSuggestsWhatItMayHaveMeant) {
  struct Case {
    const char* typed;
    std::vector<std::string> suggested;
  };
  const Case cases[] = {
      {"486dx", {"486dx33", "486dx2-66"}},  // a start names every model it starts
      {"486DX", {"486dx33", "486dx2-66"}},
      {"386", {"386sx16", "386dx40"}},
      {"486dx34", {"486dx33"}},  // a slip of the keyboard
      {"pentuim100", {"pentium100"}},
      {"amiga500", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(machine_suggestions(c.typed), c.suggested) << c.typed;
  EXPECT_EQ(machine_did_you_mean("486dx"), "; did you mean '486dx33' or '486dx2-66'?");
  EXPECT_EQ(machine_did_you_mean("486dx34"), "; did you mean '486dx33'?");
  EXPECT_EQ(machine_did_you_mean("amiga500"), "");
}

TEST(MachineModels, NamedModelsRunSlowestFirst) {
  const auto models = machine_models();
  ASSERT_GE(models.size(), 3u);
  for (std::size_t i = 1; i < models.size(); ++i) EXPECT_LT(models[i].store_ns, models[i - 1].store_ns);
}

}  // namespace
}  // namespace relief::tool
