// The known name a mistyped one was probably meant to be, for did-you-mean
// messages: the tool's and the page's, over commands, options, values and
// machine models alike.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace relief {

// The known name closest to `typed`, when it is near enough to be a slip of
// the keyboard (a few edits, fewer than half its letters).
std::optional<std::string> closest_name(std::string_view typed, std::span<const std::string> names);

}  // namespace relief
