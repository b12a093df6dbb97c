// The intro's timeline: how many sweep frames and fade steps it runs, and the
// steps where the fade turns. The intro runs by these; the tools and tests
// that pick frames out of a run count by them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace relief {

inline constexpr int kSweepFrames = 93;
// The speed rating decides the sweep: below 15 there is none (the fade
// alone), from 15 it runs without waits, from 34 with one retrace a frame.
inline constexpr std::int16_t kSlowestRatingWithSweep = 15;
inline constexpr std::int16_t kSlowestPacedRating = 34;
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
