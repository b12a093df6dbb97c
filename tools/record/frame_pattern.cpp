// Parsing frame-number patterns without handing user text to printf.
#include "tools/record/frame_pattern.h"

#include "tools/base/tool_errors.h"

namespace relief::tool {

namespace {
// Splits a pattern once into the text before its number, the text after it, a width and a kind of
// padding. FramePattern objects start in parse, as the constructor is private; name_for then only
// joins strings, so the pattern never serves as a format.
constexpr int kWidestNumber = 9;
}

std::optional<FramePattern> FramePattern::parse(std::string_view pattern) {
  std::string before;
  std::string after;
  int width = 0;
  bool zero_padded = false;
  bool found = false;
  const auto malformed = [&pattern](const std::string& why) {
    return UsageError("bad frame pattern '" + std::string(pattern) + "': " + why);
  };
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    std::string& text = found ? after : before;
    if (pattern[i] != '%') {
      text += pattern[i];
      continue;
    }
    ++i;
    if (i < pattern.size() && pattern[i] == '%') {
      text += '%';
      continue;
    }
    if (found) throw malformed("it holds more than one number");
    // A leading 0 is the padding flag, not part of the width: "%04d" turns 7 into "0007", "%4d"
    // into three blanks and a 7.
    zero_padded = i < pattern.size() && pattern[i] == '0';
    if (zero_padded) ++i;
    while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
      width = 10 * width + (pattern[i] - '0');
      // Checked at each digit, so width stays below 100 and a long run of digits cannot overflow
      // it.
      if (width > kWidestNumber) throw malformed("the number is wider than 9 digits");
      ++i;
    }
    // A lone "%" at the pattern's end is caught here too.
    if (i >= pattern.size() || pattern[i] != 'd') throw malformed("only %d, %Nd and %0Nd are understood");
    found = true;
  }
  if (!found) return std::nullopt;
  return FramePattern(std::move(before), std::move(after), width, zero_padded);
}

std::string FramePattern::name_for(std::uint64_t number) const {
  std::string digits = std::to_string(number);
  const auto width = static_cast<std::size_t>(width_);
  // The width is a minimum: 12345 at width 4 keeps all its digits.
  if (digits.size() < width) digits.insert(0, width - digits.size(), zero_padded_ ? '0' : ' ');
  return prefix_ + digits + suffix_;
}

}  // namespace relief::tool
