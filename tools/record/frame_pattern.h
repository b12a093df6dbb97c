// File names for numbered frames: a pattern with one printf-style number,
// such as "frames/%04d.png" ("%d", "%4d" or "%04d"; "%%" stands for "%").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace relief::tool {

class FramePattern {
 public:
  // Nothing when `pattern` holds no number; throws ToolError when it is malformed.
  static std::optional<FramePattern> parse(std::string_view pattern);

  std::string name_for(std::uint64_t number) const;

 private:
  FramePattern(std::string prefix, std::string suffix, int width, bool zero_padded)
      : prefix_(std::move(prefix)), suffix_(std::move(suffix)), width_(width), zero_padded_(zero_padded) {}

  std::string prefix_;
  std::string suffix_;
  int width_;
  bool zero_padded_;
};

}  // namespace relief::tool
