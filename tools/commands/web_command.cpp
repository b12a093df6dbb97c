// The web site export.
#include "tools/commands/web_command.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/error_report.h"
#include "platform/dos/memory_image.h"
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

// The most a memory image can hold (a 7-byte header and a one-word length of
// data); a palette is read to byte 768 only. A larger file is no logo.
constexpr std::uintmax_t kLargestLogoFile = kMemoryImageHeaderBytes + 0xFFFF;

std::string run_time_error_text(RunTimeErrorCode code) {
  const int number = static_cast<int>(code);
  return "the intro stops with run-time error " + std::to_string(number) + " (\"" + std::string(error_text(number)) +
         "\")";
}

// One of the folder's logo files as the intro's open finds it, read whole:
// none when it is missing (and `missing_is_an_error` is false).
std::optional<std::vector<std::uint8_t>> read_logo_file(const FileDescriptor& folder, const fs::path& shown,
                                                        bool missing_is_an_error) {
  FileDescriptor fd;
  try {
    fd = open_regular_file(folder.get(), shown.filename().string(), missing_is_an_error);
  } catch (const FileError& error) {
    throw ToolError(quoted(shown) + " cannot be used: " + run_time_error_text(error.code) + "; see relief-tool info");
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

// The pair, checked before anything is written.
struct LogoPair {
  std::vector<std::uint8_t> picture;
  std::optional<std::vector<std::uint8_t>> palette;
};

LogoPair read_logo_pair(const fs::path& directory) {
  const FileDescriptor folder = open_logo_directory(directory.string());
  LogoPair pair;
  pair.picture = *read_logo_file(folder, directory / "logo.bin", true);
  refuse_unloadable_picture(pair.picture, directory / "logo.bin");
  pair.palette = read_logo_file(folder, directory / "logo.pal", false);
  return pair;
}

void check_inputs(const WebSiteOptions& options) {
  for (const char* name : kPageFiles) {
    if (!fs::is_regular_file(options.page / name)) {
      throw ToolError("no built page in " + quoted(options.page) + " (" + name +
                      " is missing): run 'make web', or name the page's folder with --page");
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
  if (options.overwrite == Overwrite::Refuse)
    throw ToolError(quoted(options.out) + " exists: use --force to replace it");
  if (!fs::is_directory(status)) throw ToolError(quoted(options.out) + " is not a folder: it is not replaced");
}

}  // namespace

void export_web_site(const WebSiteOptions& options) {
  check_inputs(options);
  const LogoPair pair = read_logo_pair(options.directory);
  AtomicFolder site(options.out, options.overwrite, kSiteMarker);
  for (const char* name : kPageFiles) copy_into(options.page / name, site);
  site.write("logo.bin", pair.picture);
  // Without a palette the page plays as the intro does without one.
  if (pair.palette) site.write("logo.pal", *pair.palette);
  site.commit();
}

void add_web_command(CLI::App& app) {
  auto options = std::make_shared<WebSiteOptions>();
  options->page = RELIEF_WEB_PAGE_DIR;
  CLI::App* web =
      app.add_subcommand("web", "Write a static web site that plays the intro with the folder's logo.bin and logo.pal");
  web->add_option("--dir", options->directory, "Folder holding logo.bin and logo.pal")
      ->type_name("DIR")
      ->capture_default_str();
  web->add_option("--out", options->out, "Folder to write the site to (made; must not exist unless --force)")
      ->type_name("DIR")
      ->required();
  web->add_option("--page", options->page, "The page that 'make web' built")->type_name("DIR")->capture_default_str();
  add_force_option(*web, options->overwrite, "Replace an existing site folder that this command wrote");
  web->callback([options] { export_web_site(*options); });
}

}  // namespace relief::tool
