// relief-tool web --dir DIR --out SITE [--page PAGE] [--force]: the intro as a
// static web site (page, scripts, .wasm and the folder's pair), ready to upload.
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>

#include "tools/output/atomic_file.h"

namespace relief::tool {

struct WebSiteOptions {
  std::filesystem::path directory = ".";
  std::filesystem::path out;
  // The page that `make web` built.
  std::filesystem::path page;
  Overwrite overwrite = Overwrite::Refuse;
};

// The files of a built page, as `make web` leaves them.
inline constexpr const char* kPageFiles[] = {"index.html", "relief.js", "relief-page.js", "relief-page.wasm"};

// All or nothing: the site is assembled in a new folder beside `out` and
// renamed into place; an existing `out` is refused unless `overwrite` is Replace, and then
// replaced whole. Throws ToolError.
void export_web_site(const WebSiteOptions& options);

void add_web_command(CLI::App& app);

}  // namespace relief::tool
