// The status line's place and width.
#include "platform/hosts/terminal/status_line.h"

#include <algorithm>

namespace relief {

namespace {

// `text` cut to `columns` characters, never inside one of UTF-8's.
std::string_view cut_to(std::string_view text, int columns) {
  int counted = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_character && counted++ == columns) return text.substr(0, i);
  }
  return text;
}

}  // namespace

std::string status_line(std::string_view text, TerminalSize size, CellArea picture) {
  // Rows count from 1 in the cursor's address.
  const int row = std::clamp(picture.row + picture.rows + 1, 1, std::max(size.rows, 1));
  std::string out = "\x1b[" + std::to_string(row) + ";1H\x1b[0m\x1b[2K";
  out += cut_to(text, size.columns);
  return out;
}

}  // namespace relief
