// The web site export: a folder for a static server, or one self-contained file.
#include "tools/commands/web_command.h"

#include <sys/stat.h>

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

#include "platform/dos/dos_files.h"
#include "platform/dos/error_report.h"
#include "platform/dos/memory_image.h"
#include "tools/base/tool_errors.h"
#include "tools/cli/overwrite_option.h"
#include "tools/logo/logo_files.h"
#include "tools/output/atomic_file.h"
#include "tools/output/atomic_folder.h"
#include "tools/web/one_file_page.h"
#include "tools/web/page_locator.h"

namespace relief::tool {

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool is_single_file(const fs::path& out) { return lowercase_extension(out) == ".html"; }

// The most a memory image can hold (a 7-byte header and a one-word length of
// data); a palette is read to byte 768 only. A larger file is no logo.
constexpr std::uintmax_t kLargestLogoFile = kMemoryImageHeaderBytes + 0xFFFF;

std::string run_time_error_text(RunTimeErrorCode code) {
  const int number = static_cast<int>(code);
  return "the intro stops with run-time error " + std::to_string(number) + " (\"" +
         std::string(error_text(number)) + "\")";
}

// One of the folder's logo files as the intro's open finds it, read whole:
// none when it is missing (and `missing_is_an_error` is false).
std::optional<std::vector<std::uint8_t>> read_logo_file(const FileDescriptor& folder, const fs::path& shown,
                                                         bool missing_is_an_error) {
  FileDescriptor fd;
  try {
    fd = open_regular_file(folder.get(), shown.filename().string(), missing_is_an_error);
  } catch (const FileError& error) {
    throw ToolError(quoted(shown) + " cannot be used: " + run_time_error_text(error.code) +
                    "; see relief-tool info");
  }
  if (!fd.is_open()) return std::nullopt;
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) throw ToolError("cannot read " + quoted(shown) + ": " + std::strerror(errno));
  const auto size = static_cast<std::uintmax_t>(status.st_size);
  if (size > kLargestLogoFile) {
    throw ToolError(quoted(shown) + " holds " + std::to_string(size) + " bytes, more than the " +
                    std::to_string(kLargestLogoFile) + " a logo file can use: no page should ship it");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  try {
    bytes.resize(read_fully(fd.get(), bytes));
  } catch (const FileError&) {
    throw ToolError("cannot read " + quoted(shown) + ": " + std::strerror(errno));
  }
  return bytes;
}

// A picture the intro loads: a header and as many data bytes as it says.
void refuse_unloadable_picture(std::span<const std::uint8_t> bytes, const fs::path& shown) {
  const std::optional<MemoryImageHeader> header = decode_memory_image_header(bytes);
  if (!header || bytes.size() - kMemoryImageHeaderBytes < header->length) {
    throw ToolError(quoted(shown) + " is not a picture the intro loads: " +
                    run_time_error_text(RunTimeErrorCode::BadFileMode) + "; see relief-tool info");
  }
}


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
  std::error_code ignored;
  if (!fs::exists(fs::symlink_status(options.directory / "logo.bin", ignored))) {
    throw ToolError("no logo.bin in " + quoted(options.directory));
  }
  std::error_code error;
  const auto status = fs::symlink_status(options.out, error);
  if (!fs::exists(status)) return;
  if (options.overwrite == Overwrite::Refuse) throw ToolError(quoted(options.out) + " exists: use --force to replace it");
  if (is_single_file(options.out)) {
    if (fs::is_directory(status)) throw ToolError(quoted(options.out) + " is a folder: it is not replaced");
  } else if (!fs::is_directory(status)) {
    throw ToolError(quoted(options.out) + " is not a folder: it is not replaced");
  }
}

std::string kilobytes(std::uintmax_t bytes) { return std::to_string((bytes + 1023) / 1024) + " KiB"; }

void write_single_file(const WebSiteOptions& options, const LogoPair& pair) {
  const std::string html = one_file_page(options.page, options.kiosk, pair.picture, pair.palette);
  AtomicFile file(options.out, options.overwrite);
  file.write(bytes_of(html));
  file.commit();
  std::error_code error;
  const fs::path shown = fs::absolute(options.out, error);
  std::fprintf(stderr,
               "wrote %s (%s): one file that plays by itself. Open it in a browser (file://%s), attach it to a "
               "mail, or put it on any web server.\n",
               options.out.c_str(), kilobytes(html.size()).c_str(), (error ? options.out : shown).c_str());
}

void write_site(const WebSiteOptions& options, const LogoPair& pair) {
  AtomicFolder site(options.out, options.overwrite, kSiteMarker);
  std::uintmax_t total = 0;
  const auto add = [&](const std::string& name, std::span<const std::uint8_t> bytes) {
    site.write(name, bytes);
    total += bytes.size();
  };
  add("index.html", bytes_of(page_html(options.page, options.kiosk)));
  for (const char* name : kPageFiles) {
    if (std::string_view(name) != "index.html") add(name, read_page_file(options.page / name));
  }
  if (!options.kiosk) {
    for (const char* name : kMakerFiles) add(name, read_page_file(options.page / name));
  }
  add("logo.bin", pair.picture);
  // Without a palette the page plays as the intro does without one.
  if (pair.palette) add("logo.pal", *pair.palette);
  site.commit();
  std::fprintf(stderr,
               "wrote the site %s (%s): its index.html plays from any web server, e.g. "
               "python3 -m http.server -d %s, then http://localhost:8000/ (from disk, write one file: --out "
               "intro.html)\n",
               options.out.c_str(), kilobytes(total).c_str(), options.out.c_str());
}

}  // namespace

LogoPair read_logo_pair(const fs::path& directory) {
  const FileDescriptor folder = open_logo_directory(directory.string());
  LogoPair pair;
  pair.picture = *read_logo_file(folder, directory / "logo.bin", true);
  refuse_unloadable_picture(pair.picture, directory / "logo.bin");
  pair.palette = read_logo_file(folder, directory / "logo.pal", false);
  return pair;
}

void export_web_site(const WebSiteOptions& options) {
  WebSiteOptions found = options;
  if (found.page.empty()) found.page = page_beside_program();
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
  web->add_option("--dir", options->directory, "Folder holding logo.bin and logo.pal")
      ->type_name("DIR")
      ->capture_default_str();
  web->add_option("--out", options->out,
                  "A name ending in .html: one file that plays by itself, from disk too (its own logo only: the "
                  "logo maker is the site's); otherwise the folder to write the site to, with the logo maker (made; "
                  "must not exist unless --force)")
      ->type_name("DIR|NAME.html")
      ->required();
  web->add_flag("--kiosk", options->kiosk,
                "The screen with Play and Fullscreen only, for visitors: no logo maker and no files of its own");
  web->add_option("--page", options->page,
                  "The page that 'make web' built (default: the one installed beside relief-tool, or build-web/ "
                  "beside its build folder)")
      ->type_name("DIR");
  add_force_option(*web, options->overwrite, "Replace an existing file, or a site folder that this command wrote");
  web->callback([options] { export_web_site(*options); });
}

}  // namespace relief::tool
