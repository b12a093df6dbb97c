// The page's link for a pair: zlib's raw DEFLATE, base64url.
#include "tools/commands/link_command.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/vga/screen_format.h"
#include "tools/base/tool_errors.h"
#include "tools/commands/web_command.h"
#include "tools/web/base64.h"

namespace relief::tool {

namespace {

// RFC 1951 alone, without zlib's header and check: a browser's
// DecompressionStream("deflate-raw") reads it.
std::vector<std::uint8_t> raw_deflated(std::span<const std::uint8_t> bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw ToolError("cannot compress the pair");
  }
  std::vector<std::uint8_t> packed(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = const_cast<Bytef*>(bytes.data());  // zlib only reads it
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  const int result = deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw ToolError("cannot compress the pair");
  return packed;
}

}  // namespace

std::string logo_link(std::span<const std::uint8_t> palette, std::span<const std::uint8_t> picture) {
  std::vector<std::uint8_t> pair(kPaletteBytes, 0);
  std::copy_n(palette.begin(), std::min(palette.size(), kPaletteBytes), pair.begin());
  pair.insert(pair.end(), picture.begin(), picture.end());
  return "#logo=1." + base64url(raw_deflated(pair));
}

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
    const std::vector<std::uint8_t> palette = pair.palette.value_or(std::vector<std::uint8_t>{});
    std::printf("%s%s\n", options->base.c_str(), logo_link(palette, pair.picture).c_str());
  });
}

}  // namespace relief::tool
