// The web site export.
#include "tools/commands/web_command.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tools/cli/overwrite_option.h"
#include "tools/cli/tool_support.h"
#include "tools/output/atomic_file.h"

namespace relief::tool {

namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A file of the site, read whole; a site is a few hundred kilobytes.
std::vector<std::uint8_t> read_whole(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) throw ToolError("cannot read " + quoted(file));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ToolError("cannot read " + quoted(file));
  return bytes;
}

void copy_into(const fs::path& file, AtomicFolder& site) { site.write(file.filename().string(), read_whole(file)); }

void check_inputs(const WebSiteOptions& options) {
  for (const char* name : kPageFiles) {
    if (!fs::is_regular_file(options.page / name)) {
      throw ToolError("no built page in " + quoted(options.page) + " (" + name +
                      " is missing): run 'make web', or name the page's folder with --page");
    }
  }
  if (!fs::is_directory(options.directory)) throw ToolError(quoted(options.directory) + " is not a folder");
  if (!fs::is_regular_file(options.directory / "logo.bin")) {
    throw ToolError("no logo.bin in " + quoted(options.directory));
  }
  std::error_code error;
  const auto status = fs::symlink_status(options.out, error);
  if (!fs::exists(status)) return;
  if (options.overwrite == Overwrite::Refuse)
    throw ToolError(quoted(options.out) + " exists: use --force to replace it");
  if (!fs::is_directory(status)) throw ToolError(quoted(options.out) + " is not a folder: it is not replaced");
}

}  // namespace

void export_web_site(const WebSiteOptions& options) {
  check_inputs(options);
  AtomicFolder site(options.out, options.overwrite);
  for (const char* name : kPageFiles) copy_into(options.page / name, site);
  copy_into(options.directory / "logo.bin", site);
  // Without a palette the page plays as the intro does without one.
  if (fs::is_regular_file(options.directory / "logo.pal")) copy_into(options.directory / "logo.pal", site);
  site.commit();
}

void add_web_command(CLI::App& app) {
  auto options = std::make_shared<WebSiteOptions>();
  options->page = RELIEF_WEB_PAGE_DIR;
  CLI::App* web =
      app.add_subcommand("web", "Write a static web site that plays the intro with the folder's logo.bin and logo.pal");
  web->add_option("--dir", options->directory, "Folder holding logo.bin and logo.pal")->capture_default_str();
  web->add_option("--out", options->out, "Folder to write the site to (made; must not exist unless --force)")
      ->required();
  web->add_option("--page", options->page, "The page that 'make web' built")->capture_default_str();
  add_force_option(*web, options->overwrite, "Replace an existing site folder");
  web->callback([options] { export_web_site(*options); });
}

}  // namespace relief::tool
