// The sample's recording, made on first use.
#include "tests/support/sample_recording.h"

#include <optional>

#include "intro/timeline.h"
#include "tests/support/sample_folder.h"

namespace relief::test {

// Records the sample's run on the first call and keeps it in a function-local static, which later
// callers share by reference; the excerpt is cut from it once in the same way, so asking for the
// excerpt first makes the whole recording too.
const tool::Recording& sample_recording() {
  static const tool::Recording recording = tool::record_intro(tool::IntroRun{kSampleDir.string(), "", std::nullopt});
  return recording;
}

const tool::Recording& sample_excerpt() {
  static const tool::Recording excerpt = [] {
    const tool::Recording& whole = sample_recording();
    tool::Recording part{{}, whole.speed_rating};
    const auto take = [&](std::size_t first, std::size_t count) {
      const auto from = whole.frames.begin() + static_cast<std::ptrdiff_t>(first);
      part.frames.insert(part.frames.end(), from, from + static_cast<std::ptrdiff_t>(count));
    };
    take(0, 10);
    // With F as the last fade-in step's retrace, this takes the indices F - 5 to F + 4.
    take(fadeStepRetrace(kLastFadeInStep) - 5, 10);
    return part;
  }();
  return excerpt;
}

}  // namespace relief::test
