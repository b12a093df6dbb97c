// Packing the page into one file.
#include "tools/web/one_file_page.h"

#include <zlib.h>

#include <fstream>
#include <iterator>

#include "tools/base/tool_errors.h"
#include "tools/web/base64.h"

namespace relief::tool {

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// The places in index.html that a kiosk page and a one-file page change.
constexpr std::string_view kBodyTag = "<body>";
constexpr std::string_view kKioskBodyTag = "<body class=\"kiosk\">";
constexpr std::string_view kModuleScriptTag = "<script src=\"relief-page.js\"></script>";
constexpr std::string_view kPageScriptTag = "<script src=\"relief.js\"></script>";

std::string read_text(const fs::path& file) {
  const Bytes bytes = read_page_file(file);
  return {bytes.begin(), bytes.end()};
}

// `tag` once in the page, replaced by `replacement`: a page of another
// version would otherwise be written half changed.
void replace_once(std::string& html, std::string_view tag, std::string_view replacement, const fs::path& page) {
  const auto at = html.find(tag);
  if (at == std::string::npos || html.find(tag, at + 1) != std::string::npos) {
    throw ToolError("the page in " + quoted(page) + " is not one this relief-tool writes (" + std::string(tag) +
                    " is not in its index.html once)");
  }
  html.replace(at, tag.size(), replacement);
}

// zlib's format, which a browser's DecompressionStream("deflate") reads.
Bytes deflated(std::span<const std::uint8_t> bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  Bytes packed(size);
  if (compress2(packed.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw ToolError("cannot compress the page's files");
  }
  packed.resize(size);
  return packed;
}

// A data block the page's script reads by name (never run: its type is not a script's).
std::string inline_file(std::string_view name, std::span<const std::uint8_t> bytes) {
  return "<script type=\"application/octet-stream\" data-file=\"" + std::string(name) + "\">" +
         base64(deflated(bytes)) + "</script>\n";
}

// A script as the page's own text. An HTML parser would end it at "</script"
// and read "<!--" as the start of a comment inside it.
std::string inline_script(const fs::path& file) {
  const std::string script = read_text(file);
  for (const std::string_view breaks : {"</script", "</SCRIPT", "<!--"}) {
    if (script.find(breaks) != std::string::npos) {
      throw ToolError(quoted(file) + " holds \"" + std::string(breaks) + "\" and cannot go inside the page");
    }
  }
  return "<script>\n" + script + "\n</script>";
}

}  // namespace

Bytes read_page_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) throw ToolError("cannot read " + quoted(file));
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ToolError("cannot read " + quoted(file));
  return bytes;
}

std::string page_html(const fs::path& page, bool kiosk) {
  std::string html = read_text(page / "index.html");
  if (kiosk) replace_once(html, kBodyTag, kKioskBodyTag, page);
  return html;
}

std::string one_file_page(const fs::path& page, bool kiosk, std::span<const std::uint8_t> picture,
                          const std::optional<std::vector<std::uint8_t>>& palette) {
  std::string html = page_html(page, kiosk);
  std::string module = inline_file("relief-page.wasm", read_page_file(page / "relief-page.wasm"));
  module += inline_file("logo.bin", picture);
  if (palette) module += inline_file("logo.pal", *palette);
  module += inline_script(page / "relief-page.js");
  replace_once(html, kModuleScriptTag, module, page);
  replace_once(html, kPageScriptTag, inline_script(page / "relief.js"), page);
  return html;
}

}  // namespace relief::tool
