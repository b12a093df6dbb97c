// The run-time's error report in plain words, for a user who sees it in the
// window or the terminal: what the intro could not do with the logo, and
// what to do about it.
#pragma once

#include <string>
#include <string_view>

namespace relief::tool {

// The explanation of `report` (the text the run-time wrote: "Bad file mode
// in module KARVEN at ..."); a general one for a report it does not know.
std::string explain_intro_report(std::string_view report);

}  // namespace relief::tool
