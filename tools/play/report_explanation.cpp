// The report's errors and what they mean for the logo, in the page's words.
#include "tools/play/report_explanation.h"

#include <array>
#include <utility>

namespace relief::tool {

// Looks through a fixed table of error texts and returns the meaning of the first one the report
// holds, or a general sentence when none is found.
std::string explain_intro_report(std::string_view report) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kMeanings{{
      {"Bad file mode", "logo.bin is not a memory image: convert a picture with relief-tool convert."},
      {"File not found", "There is no logo.bin: make one (and its logo.pal) from a picture with relief-tool convert."},
      {"Out of memory", "The emulated PC had too little memory for the picture."},
      {"Illegal function call", "The emulated PC could not switch to 320 × 200 in 256 colours."},
  }};
  for (const auto& [error, meaning] : kMeanings) {
    // The added words tie the match to the error line: "Bad file mode in module KARVEN" is
    // recognised, the bare phrase "Bad file mode" is not.
    if (report.find(std::string(error) + " in module") != std::string_view::npos) return std::string(meaning);
  }
  return "The intro stopped with an error report of its run-time, shown on the screen as the PC showed it.";
}

}  // namespace relief::tool
