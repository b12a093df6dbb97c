// The web site export.
#include "tools/web_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "tools/tool_support.h"

namespace relief::tool {

namespace {

namespace fs = std::filesystem;

// Builds the site in a hidden folder beside its destination and renames it into place only when
// every file has been copied. export_web_site checks the inputs first, so a missing page or
// logo.bin is reported before anything is made. If a later step fails, the half-built folder is
// removed and the error passed on. An old site is moved aside, and deleted only after the new one
// stands in its place.
std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// A new, empty folder named after `out`, in the same folder, so that the
// final rename stays within one file system.
fs::path make_folder_beside(const fs::path& out, const std::string& kind) {
  // A bare name such as "site" has no parent path, so the current folder stands in.
  const fs::path parent = out.has_parent_path() ? out.parent_path() : fs::path(".");
  std::string pattern = (parent / ("." + out.filename().string() + "." + kind + "-XXXXXX")).string();
  // mkdtemp replaces the six X's in the string itself: for "build/site" and "new" the pattern is
  // "build/.site.new-XXXXXX", and what it becomes is returned.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw ToolError("cannot make a folder beside " + quoted(out) + ": " + std::strerror(errno));
  }
  return pattern;
}

// mkdtemp makes the folder private; a site is for everyone to read.
void make_readable_to_all(const fs::path& folder) {
  // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
  // folder gets mode 0755.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(folder.c_str(), 0777 & ~mask);
}

void copy_into(const fs::path& file, const fs::path& folder) {
  std::error_code error;
  fs::copy_file(file, folder / file.filename(), error);
  if (error) throw ToolError("cannot copy " + quoted(file) + ": " + error.message());
}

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
  // Looks at the link itself, not its target: a dangling link counts as existing, and even with
  // --force a link is refused, not replaced.
  const auto status = fs::symlink_status(options.out, error);
  if (!fs::exists(status)) return;
  if (!options.force) throw ToolError(quoted(options.out) + " exists: use --force to replace it");
  if (!fs::is_directory(status)) throw ToolError(quoted(options.out) + " is not a folder: it is not replaced");
}

// Puts `stage` where `out` is, moving an old `out` aside until the new one is in place.
void move_into_place(const fs::path& stage, const fs::path& out) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(out, error))) {
    if (rename(stage.c_str(), out.c_str()) != 0) {
      throw ToolError("cannot put the site at " + quoted(out) + ": " + std::strerror(errno));
    }
    return;
  }
  // This new folder is empty, and rename may put a folder over an empty one, so the old site takes
  // its name.
  const fs::path old = make_folder_beside(out, "old");
  if (rename(out.c_str(), old.c_str()) != 0) {
    // Saved first, because the clean-up may change errno.
    const int failure = errno;
    fs::remove(old, error);
    throw ToolError("cannot replace " + quoted(out) + ": " + std::strerror(failure));
  }
  if (rename(stage.c_str(), out.c_str()) != 0) {
    const int failure = errno;
    // Moves the old site back, so that a failed replacement does not leave the destination empty.
    rename(old.c_str(), out.c_str());
    throw ToolError("cannot put the site at " + quoted(out) + ": " + std::strerror(failure));
  }
  // The new site is in place by now, so a failure to delete the old one is not reported.
  fs::remove_all(old, error);
}

}  // namespace

void export_web_site(const WebSiteOptions& options) {
  check_inputs(options);
  const fs::path stage = make_folder_beside(options.out, "new");
  try {
    make_readable_to_all(stage);
    for (const char* name : kPageFiles) copy_into(options.page / name, stage);
    copy_into(options.directory / "logo.bin", stage);
    // Without a palette the page plays as the intro does without one.
    if (fs::is_regular_file(options.directory / "logo.pal")) copy_into(options.directory / "logo.pal", stage);
    move_into_place(stage, options.out);
  } catch (...) {
    // The clean-up has an error code of its own, so its failure cannot replace the exception being
    // passed on.
    std::error_code ignored;
    fs::remove_all(stage, ignored);
    throw;
  }
}

void add_web_command(CLI::App& app) {
  auto options = std::make_shared<WebSiteOptions>();
  options->page = RELIEF_WEB_PAGE_DIR;
  CLI::App* web = app.add_subcommand(
      "web", "Write a static web site that plays the intro with the folder's logo.bin and logo.pal");
  web->add_option("--dir", options->directory, "Folder holding logo.bin and logo.pal")->capture_default_str();
  web->add_option("--out", options->out, "Folder to write the site to (made; must not exist unless --force)")
      ->required();
  web->add_option("--page", options->page, "The page that 'make web' built")->capture_default_str();
  web->add_flag("--force", options->force, "Replace an existing site folder");
  web->callback([options] { export_web_site(*options); });
}

}  // namespace relief::tool
