// The web site export: a folder for a static server, or one self-contained file.
#include "tools/commands/web_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/dos/logo_pair.h"
#include "platform/posix/signals.h"
#include "tools/base/tool_errors.h"
#include "tools/cli/completion_hints.h"
#include "tools/cli/overwrite_option.h"
#include "tools/logo/logo_files.h"
#include "tools/logo/logo_pair_check.h"
#include "tools/output/atomic_file.h"
#include "tools/output/atomic_folder.h"
#include "tools/web/one_file_page.h"
#include "tools/web/page_locator.h"

namespace relief::tool {

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// The span borrows the text's memory without copying it, so the string must outlive its use. A
// temporary passed within the same call expression, as write_site does, lasts long enough.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// check_inputs and export_web_site both decide by this one test, so the checks made always fit the
// form that is written.
bool is_single_file(const fs::path& out) { return lowercase_extension(out) == ".html"; }

// One of the folder's logo files as the intro's open finds it, read whole:
// none when it is missing. A file larger than any logo file can use is no logo.
std::optional<std::vector<std::uint8_t>> read_logo_bytes(const FileDescriptor& folder, std::string_view name,
                                                          const fs::path& shown) {
  LogoFile file = read_logo_file(folder, name, shown);
  if (file.refused) {
    throw ToolError(quoted(shown) + " cannot be used: " + intro_stops_with(*file.refused) + "; see relief-tool info");
  }
  // Missing is not an error here, because the caller decides: read_logo_pair insists on the
  // picture but accepts a pair without a palette.
  if (file.missing) return std::nullopt;
  if (file.size > kLargestLogoFile) {
    throw ToolError(quoted(shown) + " holds " + thousands(file.size) + " bytes, more than the " +
                    thousands(kLargestLogoFile) + " a logo file can use: no page should ship it");
  }
  // A member of a local is not moved on return by itself; without std::move the whole file would
  // be copied into the optional.
  return std::move(file.bytes);
}

// Only looks and throws, creating nothing, so export_web_site can run it before it reads the pair
// or writes any output.
void check_inputs(const WebSiteOptions& options) {
  require_built_page(options.page);
  // Every site but a kiosk's holds the logo maker; the one file never does.
  if (!options.kiosk && !is_single_file(options.out)) {
    for (const char* name : kMakerFiles) {
      if (!fs::is_regular_file(options.page / name)) {
        throw ToolError("the page in " + quoted(options.page) + " has no logo maker (" + name +
                        " is missing): run 'make web', or write a --kiosk site");
      }
    }
  }
  if (!fs::is_directory(options.directory)) throw ToolError(quoted(options.directory) + " is not a folder");
  std::error_code error;
  // The link itself is examined, not its target. A dangling link therefore counts as existing, and
  // a link to a folder is not taken for a folder.
  const auto status = fs::symlink_status(options.out, error);
  if (!fs::exists(status)) return;
  // An empty folder, as a user makes one for the site, is written into.
  const bool empty_folder = fs::is_directory(status) && fs::is_empty(options.out, error);
  // Without --force, only an empty folder meant for a site gets past this. An empty folder whose
  // name ends in .html is still refused, since a file is to go there.
  if (options.overwrite == Overwrite::Refuse && !(empty_folder && !is_single_file(options.out)))
    throw ToolError(exists_message(options.out));
  // Reached with Replace too: overwriting never changes the kind, so a folder does not give way to
  // a file, nor a file or link to a folder.
  if (is_single_file(options.out)) {
    if (fs::is_directory(status)) throw ToolError(quoted(options.out) + " is a folder: it is not replaced");
  } else if (!fs::is_directory(status)) {
    throw ToolError(quoted(options.out) + " is not a folder: it is not replaced");
  }
}

// `path` as a shell reads it back: in single quotes where it holds anything
// but letters, digits and "-._/", so that the command shown can be pasted.
std::string for_the_shell(const fs::path& path) {
  const std::string text = path.string();
  // An empty text is not plain, so it comes out as '' and still stands as one argument.
  const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    // isalnum is undefined for negative values, which a plain char may hold for bytes above 127;
    // hence the cast.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::string_view("-._/").find(c) != std::string_view::npos;
  });
  if (plain) return text;
  std::string quoted_text = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : text) quoted_text += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted_text + "'";
}

// Rounds up, so a file that is not empty never shows as 0 KiB: 1 and 1024 bytes give 1, 1025 bytes
// give 2.
std::string kilobytes(std::uintmax_t bytes) { return std::to_string((bytes + 1023) / 1024) + " KiB"; }

// The address a browser opens `file` at: every byte but letters, digits,
// "-._~" and the slashes percent-encoded, so that a space, "#" or "?" in a
// folder's name is not read as the end of the path.
std::string file_url(const fs::path& file) {
  std::string url = "file://";
  for (const char c : file.string()) {
    // Unsigned, so that a byte above 127 prints as two hex digits; a negative char would widen to
    // eight and be cut by the buffer. A space becomes %20.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || std::string_view("-._~/").find(c) != std::string_view::npos) {
      url += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      url += escaped;
    }
  }
  return url;
}

void write_single_file(const WebSiteOptions& options, const LogoPair& pair) {
  // Held from before the temporary is made: a stop leaves nothing behind, and
  // one during the commit waits until the file is in place.
  StopSignals stop;
  // The whole page is built in memory first, so a page that cannot be assembled throws before any
  // temporary exists.
  const std::string html = one_file_page(options.page, options.kiosk, pair.picture, pair.palette, options.title);
  throw_if_stopped(stop);
  AtomicFile file(options.out, options.overwrite);
  file.write(bytes_of(html));
  throw_if_stopped(stop);
  file.commit();
  std::error_code error;
  // Needed for the link in the message only. The file is already in place, so a failure here must
  // not throw: the message then falls back to the name as given.
  const fs::path shown = fs::absolute(options.out, error).lexically_normal();
  if (options.reports.quiet()) return;
  std::fprintf(stderr,
               "wrote %s (%s): one file that plays by itself. Open it in a browser (%s), attach it to a "
               "mail, or put it on any web server.\n",
               options.out.c_str(), kilobytes(html.size()).c_str(), file_url(error ? options.out : shown).c_str());
}

// Files are collected in the AtomicFolder and reach options.out only at the commit; an exception
// on the way, such as an unreadable page file, skips it.
void write_site(const WebSiteOptions& options, const LogoPair& pair) {
  AtomicFolder site(options.out, options.overwrite, kSiteMarker);
  std::uintmax_t total = 0;
  // Every file goes through here, so that the total reported at the end covers them all.
  const auto add = [&](const std::string& name, std::span<const std::uint8_t> bytes) {
    site.write(name, bytes);
    total += bytes.size();
  };
  add("index.html", bytes_of(page_html(options.page, options.kiosk, options.title)));
  for (const char* name : kPageFiles) {
    // index.html was written above with the kiosk setting and title applied; copying the built
    // page's own would undo that.
    if (std::string_view(name) != "index.html") add(name, read_page_file(options.page / name));
  }
  // The same condition under which check_inputs looked for these files; change the two together.
  if (!options.kiosk) {
    for (const char* name : kMakerFiles) add(name, read_page_file(options.page / name));
  }
  add("logo.bin", pair.picture);
  // Without a palette the page plays as the intro does without one.
  if (pair.palette) add("logo.pal", *pair.palette);
  const std::vector<std::string> kept = site.commit();
  // Printed even with -q, since it comes before the quiet test: the user learns that foreign files
  // remain in the folder.
  if (!kept.empty()) {
    std::string names;
    for (const std::string& name : kept) names += (names.empty() ? "" : ", ") + name;
    std::fprintf(stderr, "kept in %s what this command did not write there: %s\n", options.out.c_str(),
                 names.c_str());
  }
  if (options.reports.quiet()) return;
  std::fprintf(stderr,
               "wrote the site %s (%s): its index.html plays from any web server, e.g. "
               "python3 -m http.server -d %s, then http://localhost:8000/ (from disk, write one file: --out "
               "intro.html)\n",
               options.out.c_str(), kilobytes(total).c_str(), for_the_shell(options.out).c_str());
}

}  // namespace

LogoPair read_logo_pair(const fs::path& directory) {
  // Opened once, and both logo files are then read through this descriptor.
  const FileDescriptor folder = open_logo_directory(directory.string());
  const fs::path picture_path = directory / kPictureFileName;
  const std::optional<std::vector<std::uint8_t>> picture = read_logo_bytes(folder, kPictureFileName, picture_path);
  // A picture is required. If the folder holds the name in another case, the hint is added to the
  // message.
  if (!picture) {
    const std::optional<std::string> found = case_swapped_name(folder, kPictureFileName);
    throw ToolError("no logo.bin in " + quoted(directory) + (found ? ": " + *found : ""));
  }
  // Existing and being readable is not enough: the content must also pass as a picture, or the
  // page would ship a logo the intro stops at.
  if (const std::optional<std::string> refusal = picture_refusal(*picture, picture->size())) {
    throw ToolError(quoted(picture_path) + " is not a picture the intro loads: " + *refusal + ", so " +
                    intro_stops_with(RunTimeErrorCode::BadFileMode) + "; see relief-tool info");
  }
  // The palette's content is not examined here; only a refused or oversized file throws, and a
  // missing one leaves the optional empty.
  return {*picture, read_logo_bytes(folder, kPaletteFileName, directory / kPaletteFileName)};
}

void export_web_site(const WebSiteOptions& options) {
  // A copy, because the page's default has to be filled in while the caller's options are const.
  WebSiteOptions found = options;
  if (found.page.empty()) found.page = page_beside_program();
  // The order matters: the checks and the pair come before either writer, so bad input is reported
  // with nothing written.
  check_inputs(found);
  const LogoPair pair = read_logo_pair(found.directory);
  if (is_single_file(found.out)) {
    write_single_file(found, pair);
  } else {
    write_site(found, pair);
  }
}

void add_web_command(CLI::App& app) {
  auto options = std::make_shared<WebSiteOptions>();
  CLI::App* web = app.add_subcommand(
      "web", "Write a web site, or one HTML file, that plays the intro with the folder's logo.bin and logo.pal");
  // capture_default_str puts the value held at this moment, ".", into the help text.
  web->add_option("--dir", options->directory, "Folder holding logo.bin and logo.pal")
      ->type_name("DIR")
      ->check(completes_folders())
      ->capture_default_str();
  web->add_option("--out", options->out,
                  "A name ending in .html: one file that plays by itself, from disk too (its own logo only: the "
                  "logo maker is the site's); otherwise the folder to write the site to, with the logo maker (made, "
                  "or an empty one; an earlier site needs --force)")
      ->type_name("DIR|NAME.html")
      ->check(completes_files({"html"}))
      ->required();
  web->add_flag("--kiosk", options->kiosk,
                "The screen with Play and Fullscreen only, for visitors: no logo maker and no files of its own");
  web->add_option("--title", options->title, "The page's title, as a browser's tab and bookmarks show it (default: Relief)")
      ->type_name("TITLE");
  // No default is captured: an empty path tells export_web_site to search for the page when the
  // command runs.
  web->add_option("--page", options->page,
                  "The page that 'make web' built (default: the one installed beside relief-tool, or build-web/ "
                  "beside its build folder)")
      ->type_name("DIR")
      ->check(completes_folders());
  add_force_option(*web, options->overwrite, "Replace an existing file, or the files of a site that this command wrote (what else its folder holds stays)");
  add_quiet_option(*web, options->reports);
  web->callback([options] { export_web_site(*options); });
}

}  // namespace relief::tool
