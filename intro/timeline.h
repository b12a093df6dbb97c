// The intro's timeline: how many sweep frames and fade steps it runs, and the
// steps where the fade turns. The intro runs by these; the tools and tests
// that pick frames out of a run count by them.
#pragma once

#include <cstddef>

namespace relief {

inline constexpr int kSweepFrames = 93;
// Fade steps 1 to 193 go towards targetPalette, 194 to 256 towards white,
// 257 to 319 towards black.
inline constexpr int kLastFadeInStep = 193;
inline constexpr int kLastWhiteningStep = 256;
inline constexpr int kFadeSteps = 319;

// On a machine rated 34 or more every sweep frame and every fade step ends
// with one retrace wait: sweep frame k is retrace k, fade step s retrace 93 + s.
inline constexpr std::size_t kPacedRunRetraces = kSweepFrames + kFadeSteps;
constexpr std::size_t sweepFrameRetrace(int frame) { return static_cast<std::size_t>(frame); }
constexpr std::size_t fadeStepRetrace(int step) { return static_cast<std::size_t>(kSweepFrames + step); }

}  // namespace relief
