// Retrace numbers and seconds.
#include "tools/record/retrace_time.h"

#include <charconv>
#include <cmath>

#include "tools/base/tool_errors.h"
#include "tools/cli/command_line.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {

namespace {

// Past a day, a moment is a slip: the intro lasts seconds.
constexpr double kLatestSeconds = 86'400;

[[noreturn]] void refuse(const std::string& text) {
  throw ToolError("must be a retrace number (1 or more) or seconds such as 1.5s, not " + echoed(text));
}

}  // namespace

std::uint64_t retrace_at(const std::string& text) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (!text.empty() && text.back() == 's') {
    double seconds = 0;
    const auto [stop, error] = std::from_chars(begin, end - 1, seconds);
    // from_chars also reads "nan" and "inf": !(seconds >= 0) refuses NaN, which seconds < 0 would
    // let through, and the upper bound refuses infinity. The check on `stop` refuses text left
    // before the s.
    if (error != std::errc{} || stop != end - 1 || !(seconds >= 0) || seconds > kLatestSeconds) refuse(text);
    return static_cast<std::uint64_t>(std::floor(seconds * kFrameRateNumerator / kFrameRateDenominator)) + 1;
  }
  std::uint64_t retrace = 0;
  const auto [stop, error] = std::from_chars(begin, end, retrace);
  // Empty text or a minus sign already fails in from_chars; 0 parses, so it needs its own test.
  if (error != std::errc{} || stop != end || retrace == 0) refuse(text);
  return retrace;
}

// `retrace` must be at least 1: 0 would wrap around in the unsigned subtraction. Retrace 106 gives
// 105 * 1796 / 125875, about 1.498.
double seconds_at(std::uint64_t retrace) {
  return static_cast<double>(retrace - 1) * kFrameRateDenominator / kFrameRateNumerator;
}

}  // namespace relief::tool
