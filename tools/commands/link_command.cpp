// The page's link for a pair, printed.
#include "tools/commands/link_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "tools/commands/web_command.h"
#include "tools/web/logo_link.h"

namespace relief::tool {

// Prints the link that plays a folder's logo pair in the page. The callback reads the pair, warns
// on standard error when the palette is missing, and writes the base address followed by
// logo_link's text to standard output. The options live in a shared pointer that the callback
// holds, since it runs after this function returns.
void add_link_command(CLI::App& app) {
  struct LinkOptions {
    std::filesystem::path directory = ".";
    std::string base;
  };
  auto options = std::make_shared<LinkOptions>();
  CLI::App* link = app.add_subcommand(
      "link", "Print the address that plays the folder's logo.bin and logo.pal in the page, as its maker writes it");
  link->add_option("--dir", options->directory, "Folder holding logo.bin and logo.pal")
      ->type_name("DIR")
      ->capture_default_str();
  link->add_option("--base", options->base,
                   "The page's address to put before it, e.g. https://example.org/relief/ (default: none, the "
                   "#logo=1. part alone, to add to any page's address)")
      ->type_name("URL");
  link->callback([options] {
    const LogoPair pair = read_logo_pair(options->directory);
    if (!pair.palette) {
      std::fprintf(stderr, "relief-tool: no logo.pal in '%s': the link carries a black palette, as the intro reads "
                           "a missing one\n", options->directory.c_str());
    }
    // A missing palette is passed on as an empty vector, which is not an error here.
    const std::vector<std::uint8_t> palette = pair.palette.value_or(std::vector<std::uint8_t>{});
    // Standard output gets the link alone, so it can be piped; an empty base leaves just the part
    // from # on.
    std::printf("%s%s\n", options->base.c_str(), logo_link(palette, pair.picture).c_str());
  });
}

}  // namespace relief::tool
