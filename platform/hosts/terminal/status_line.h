// One line of plain text for the user under the picture (the last row when
// the picture takes them all), in the terminal's own colours, cut to its
// width: what it says cut short where it must, what to do always whole.
#pragma once

#include <string>
#include <string_view>

#include "platform/hosts/terminal/terminal_picture.h"

namespace relief {

// The bytes that write `text` and then `prompt` on the row under `picture`
// in a terminal of `size`.
std::string status_line(std::string_view text, std::string_view prompt, TerminalSize size, CellArea picture);

}  // namespace relief
