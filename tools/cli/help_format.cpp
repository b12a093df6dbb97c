// Laying help out at the terminal's width.
#include "tools/cli/help_format.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace relief::tool {

namespace {

// Lays CLI11's help out to a fixed width. help_width finds the width, WrappedHelp keeps it, and
// its overrides send the texts through wrapped, the one place where lines are broken. Options and
// subcommands both go through entry, which sets the name in a left column and the description in a
// right one.
constexpr std::size_t kWidthWithoutTerminal = 80;
// Narrower than this, the column would leave no room for words.
constexpr std::size_t kNarrowestWidth = 40;
constexpr std::size_t kNameColumn = 30;
// A footer line's own continuation: under its text, a little further in.
constexpr std::size_t kFooterContinuation = 4;

// Empty lines are kept: "a\n\nb" gives "a", "" and "b". The views point into the caller's text,
// which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::size_t leading_spaces(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  // A line of nothing but spaces counts as 0, so make_footer writes it as an empty line.
  return first == std::string_view::npos ? 0 : first;
}

}  // namespace

std::size_t help_width() {
  winsize size{};
  // A terminal may report 0 columns when its size was never set; without the last test that would
  // become the narrowest width instead of the default.
  if (isatty(STDOUT_FILENO) != 1 || ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    return kWidthWithoutTerminal;
  }
  return std::max<std::size_t>(size.ws_col, kNarrowestWidth);
}

std::string wrapped(std::string_view text, std::size_t first_used, std::size_t indent, std::size_t width) {
  std::string out;
  bool first_line = true;
  for (const std::string_view line : lines_of(text)) {
    std::size_t used = first_line ? first_used : indent;
    if (!first_line) out += '\n' + std::string(indent, ' ');
    first_line = false;
    bool line_start = true;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t end = std::min(line.find(' ', at), line.size());
      const std::string_view word = line.substr(at, end - at);
      at = end + 1;
      // A run of spaces yields empty words; skipping them shrinks the run to one space and drops
      // leading spaces, which is why make_footer writes its indent itself.
      if (word.empty()) continue;
      // The 1 is the space before the word: at width 40 with 34 used, a word of 5 still fits and
      // one of 6 moves down. Testing line_start keeps an overlong word from leaving an empty line
      // above it.
      if (!line_start && used + 1 + word.size() > width) {
        out += '\n' + std::string(indent, ' ');
        used = indent;
        line_start = true;
      }
      if (!line_start) {
        out += ' ';
        ++used;
      }
      out += word;
      used += word.size();
      line_start = false;
    }
  }
  return out;
}

WrappedHelp::WrappedHelp(std::size_t width) : width_(width) { column_width(kNameColumn); }

std::string WrappedHelp::entry(const std::string& name, const std::string& description) const {
  std::string out = "  " + name;
  if (!description.empty()) {
    // Equality counts as too long, since the name would touch the description. With the column at
    // 30, a name of 27 characters is padded by one space, and one of 28 sends the description to
    // the next line.
    if (out.size() >= column_width_) {
      out += '\n' + std::string(column_width_, ' ');
    } else {
      out.resize(column_width_, ' ');
    }
    out += wrapped(description, column_width_, column_width_, width_);
  }
  return out + "\n";
}

std::string WrappedHelp::make_option(const CLI::Option* option, bool is_positional) const {
  return entry(make_option_name(option, is_positional) + make_option_opts(option), make_option_desc(option));
}

std::string WrappedHelp::make_subcommand(const CLI::App* command) const {
  return entry(command->get_display_name(true), command->get_description());
}

std::string WrappedHelp::make_description(const CLI::App* app) const {
  return wrapped(CLI::Formatter::make_description(app), 0, 0, width_);
}

std::string WrappedHelp::make_footer(const CLI::App* app) const {
  const std::string footer = app->get_footer();
  if (footer.empty()) return "";
  std::string out;
  for (const std::string_view line : lines_of(footer)) {
    const std::size_t indent = leading_spaces(line);
    out += std::string(indent, ' ') + wrapped(line.substr(indent), indent, indent + kFooterContinuation, width_) + "\n";
  }
  return out;
}

}  // namespace relief::tool
