// Help as wide as the terminal it is read in (80 columns elsewhere): each
// option's words wrapped under its own column, the rest under its indent.
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace relief::tool {

// The width that help is laid out for: the terminal's on standard output, 80 when it is none.
std::size_t help_width();

// `text` broken at spaces into lines of at most `width` columns (a word
// longer than that stays whole); the first line starts after `first_used`
// columns already written, the others after `indent` spaces. Its own line
// breaks stay.
std::string wrapped(std::string_view text, std::size_t first_used, std::size_t indent, std::size_t width);

class WrappedHelp final : public CLI::Formatter {
 public:
  explicit WrappedHelp(std::size_t width);

  std::string make_option(const CLI::Option* option, bool is_positional) const override;
  std::string make_subcommand(const CLI::App* command) const override;
  std::string make_description(const CLI::App* app) const override;
  std::string make_footer(const CLI::App* app) const override;

 private:
  // "  NAME" padded to the column, then the words wrapped under it.
  std::string entry(const std::string& name, const std::string& description) const;

  std::size_t width_;
};

}  // namespace relief::tool
