// The run-time error report's text.
#pragma once

#include <string>
#include <string_view>

#include "platform/interfaces/run_time_services.h"

namespace relief {

// The module name as the report prints it: eight characters.
inline constexpr std::string_view kModuleName = "KARVEN  ";
inline constexpr std::string_view kKeyPrompt = "Hit any key to return to system";
inline constexpr int kErrorExitCode = 255;

// "Illegal function call" for 5, ...; "Unprintable error" for a number without a text.
std::string_view error_text(int error_number);

// CR LF, the text, " in module KARVEN   at address SSSS:OOOO", CR LF.
std::string format_error_report(int error_number, CodeAddress where);

}  // namespace relief
