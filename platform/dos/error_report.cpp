// Texts of the numbered run-time errors and the report line.
#include "platform/dos/error_report.h"

#include <cstdint>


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

namespace {

// Four upper-case hex digits, as the run-time prints a segment or an offset
// (by hand: printf would be the largest part of the page's .wasm).
void append_hex4(std::string& text, std::uint16_t value) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xF];
}

}  // namespace

std::string format_error_report(int error_number, CodeAddress where) {
  std::string address;
  append_hex4(address, where.segment);
  address += ':';
  append_hex4(address, where.offset);
  std::string report = "\r\n";
  report += error_text(error_number);
  report += " in ";
  report += "module ";
  report += kModuleName;
  report += " at address ";
  report += address;
  report += "\r\n";
  return report;
}

}  // namespace relief
