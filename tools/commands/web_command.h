// relief-tool web --dir DIR --out SITE|NAME.html [--kiosk] [--page PAGE] [--force]:
// the intro as a static web site (page, scripts, .wasm and the folder's pair),
// ready to upload, or as one HTML file that plays by itself, from disk too.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "tools/cli/reports.h"
#include "tools/output/output_folder.h"
#include "tools/web/page_locator.h"

namespace relief::tool {

struct WebSiteOptions {
  std::filesystem::path directory = ".";
  // A folder for the site, or a name ending in ".html" for one file.
  std::filesystem::path out;
  // The built page; empty: the one installed beside relief-tool.
  std::filesystem::path page;
  Overwrite overwrite = Overwrite::Refuse;
  // The screen with Play and Fullscreen only, for visitors.
  bool kiosk = false;
  // -q: no word of what was written.
  Reports reports;
};

// A folder's pair, checked as the page's export checks it: what the intro
// refuses is refused. Throws ToolError.
struct LogoPair {
  std::vector<std::uint8_t> picture;
  std::optional<std::vector<std::uint8_t>> palette;
};
LogoPair read_logo_pair(const std::filesystem::path& directory);

// Every site holds this file, listing the files it wrote: --force replaces
// them in a folder that holds it, and only there.
inline constexpr const char* kSiteMarker = ".relief-site";

// The pair is checked first: a "logo.bin" the intro would refuse, a
// "logo.pal" it could not open as a file, or a file larger than any logo
// file can use is refused before anything is written. All or nothing: the
// site is assembled in a new folder beside `out` and moved into place (into
// an empty folder there, or with Replace into one of our sites, whose own
// files it replaces and whose other files stay and are named); one file is
// written beside itself and renamed, replacing a file only with Replace.
// Says on standard error what it wrote and how to view it, unless quiet.
// Throws ToolError.
void export_web_site(const WebSiteOptions& options);

void add_web_command(CLI::App& app);

}  // namespace relief::tool
