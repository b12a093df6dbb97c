// The intro's calls into the run-time, each with the address an error report
// prints for it: segment 1000h, one offset per call.
#pragma once

#include "platform/interfaces/run_time_services.h"

namespace relief::call_site {

inline constexpr std::uint16_t kIntroCodeSegment = 0x1000;

inline constexpr CodeAddress kAllocateImageBuffer{kIntroCodeSegment, 0x0010};
inline constexpr CodeAddress kSwitchToGraphics{kIntroCodeSegment, 0x0020};
inline constexpr CodeAddress kClearScreen{kIntroCodeSegment, 0x0030};
inline constexpr CodeAddress kOpenPalette{kIntroCodeSegment, 0x0040};
inline constexpr CodeAddress kReadPalette{kIntroCodeSegment, 0x0050};
inline constexpr CodeAddress kPaletteCharCode{kIntroCodeSegment, 0x0060};
inline constexpr CodeAddress kClosePalette{kIntroCodeSegment, 0x0070};
inline constexpr CodeAddress kLoadImage{kIntroCodeSegment, 0x0080};
inline constexpr CodeAddress kSwitchToText{kIntroCodeSegment, 0x0090};
inline constexpr CodeAddress kSetTextSize{kIntroCodeSegment, 0x00A0};

}  // namespace relief::call_site
