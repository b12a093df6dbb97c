// Texts of the numbered run-time errors and the report line.
#include "platform/dos/error_report.h"

#include <cstdio>

namespace relief {

// Turns a run-time error's number into the line shown to the user: format_error_report takes the
// wording from error_text and sets the module name and code address after it.
std::string_view error_text(int error_number) {
  switch (error_number) {
    case 5: return "Illegal function call";
    case 7: return "Out of memory";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 64: return "Bad file name";
    case 67: return "Too many files";
    case 70: return "Permission denied";
    case 75: return "Path/File access error";
    case 76: return "Path not found";
    default: return "Unprintable error";
  }
}

std::string format_error_report(int error_number, CodeAddress where) {
  // Four hex digits, a colon, four more digits and the closing NUL fill the ten bytes exactly, as
  // in "1000:0A5F".
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(where.segment),
                static_cast<unsigned>(where.offset));
  std::string report = "\r\n";
  report += error_text(error_number);
  report += " in ";
  report += "module ";
  // The name's own two trailing spaces and the one that follows leave three before "at".
  report += kModuleName;
  report += " at address ";
  report += address;
  report += "\r\n";
  return report;
}

}  // namespace relief
