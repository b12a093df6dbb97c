// The status line's place and width.
#include "platform/hosts/terminal/status_line.h"

#include <algorithm>

namespace relief {

namespace {

constexpr std::string_view kEllipsis = "\u2026";

// The characters of UTF-8 `text`.
int characters(std::string_view text) {
  return static_cast<int>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// `text` cut to its first `columns` characters, never inside one.
std::string_view cut_to(std::string_view text, int columns) {
  int counted = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_character && counted++ == columns) return text.substr(0, i);
  }
  return text;
}

}  // namespace

std::string status_line(std::string_view text, std::string_view prompt, TerminalSize size, CellArea picture) {
  // Rows count from 1 in the cursor's address; the last column stays free,
  // so that the line never wraps.
  const int row = std::clamp(picture.row + picture.rows + 1, 1, std::max(size.rows, 1));
  const int width = std::max(size.columns - 1, 0);
  std::string line(text);
  if (characters(text) + characters(prompt) > width) {
    line = std::string(cut_to(text, std::max(width - characters(prompt) - 1, 0))) + std::string(kEllipsis);
  }
  line += prompt;
  return "\x1b[" + std::to_string(row) + ";1H\x1b[0m\x1b[2K" + std::string(cut_to(line, width));
}

}  // namespace relief
