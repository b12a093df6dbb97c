// The tool's two kinds of failure, which its steps throw wherever they run
// (relief-tool, or the page's maker, which says the message beside the screen).
#pragma once

#include <stdexcept>

namespace relief::tool {

// A failure that the tool reports as "relief-tool: <message>" with exit code 1.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A request that makes no sense whatever the files hold (an output name with
// no known format, an odd scale for video): reported as a usage error, exit 2.
class UsageError : public ToolError {
 public:
  using ToolError::ToolError;
};

}  // namespace relief::tool
