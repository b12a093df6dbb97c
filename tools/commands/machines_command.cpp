// relief-tool machines: one line a model, with the rating the intro's probe
// measures on it and what the intro then does, then the numeric form.
#include "tools/commands/machines_command.h"

#include <cstdio>
#include <string>

#include "intro/timeline.h"
#include "platform/machine_models.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {

namespace {

// Lists the PC models that --machine takes, with the rating that the intro's probe gets on each
// and what the intro then shows. Each model's costs go through probed_rating, and
// what_the_intro_does puts the result into words by the two thresholds from the timeline. A last
// row does the same for a machine without costs, and the closing lines explain the numeric form
// and the thresholds.
const char* what_the_intro_does(std::int16_t rating) {
  if (rating < kSlowestRatingWithSweep) return "the fade only, no sweep";
  if (rating < kSlowestPacedRating) return "a sweep without waits, as fast as it draws";
  return "a sweep of one retrace a frame";
}

}  // namespace

void add_machines_command(CLI::App& app) {
  CLI::App* machines = app.add_subcommand(
      "machines", "List the PCs that --machine can emulate, the speed rating each gets and what the intro does on it");
  machines->callback([] {
    std::printf("%-11s %-34s %9s %12s %7s  %s\n", "MODEL", "PC", "store", "port access", "rating", "the intro shows");
    for (const MachineModel& model : machine_models()) {
      const std::int16_t rating = probed_rating(model.costs());
      // The column widths here must match the heading's: "%6lld ns" fills the 9 columns of "store"
      // and "%9lld ns" the 12 of "port access". The name and description are copied to strings
      // because %s needs a terminating zero.
      std::printf("%-11s %-34s %6lld ns %9lld ns %7d  %s\n", std::string(model.name).c_str(),
                  std::string(model.description).c_str(), static_cast<long long>(model.store_ns),
                  static_cast<long long>(model.port_access_ns), rating, what_the_intro_does(rating));
    }
    // Empty braces stand for default costs, shown as 0 ns in the row below.
    const std::int16_t fastest = probed_rating({});
    std::printf("%-11s %-34s %9s %12s %7d  %s\n", "(none)", "infinitely fast, the default", "0 ns", "0 ns", fastest,
                what_the_intro_does(fastest));
    std::printf("or a number N, %lld to %lld: N video-memory stores per second, each port access as long as a store\n",
                static_cast<long long>(kSlowestStoresPerSecond), static_cast<long long>(kFastestStoresPerSecond));
    // The middle range ends at kSlowestPacedRating - 1 because that rating itself is already
    // paced, as the comparisons in what_the_intro_does have it.
    std::printf(
        "  (the probe's rating decides: under %d the fade only; %d to %d a sweep without waits; %d or more "
        "one retrace a frame)\n",
        kSlowestRatingWithSweep, kSlowestRatingWithSweep, kSlowestPacedRating - 1, kSlowestPacedRating);
  });
}

}  // namespace relief::tool
