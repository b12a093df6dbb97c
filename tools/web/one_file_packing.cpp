// Packing the page into one file.
#include "tools/web/one_file_packing.h"

#include "tools/base/tool_error.h"
#include "tools/web/base64.h"
#include "tools/web/deflate.h"

namespace relief::tool {

namespace {

// The places in index.html that a kiosk page and a one-file page change.
constexpr std::string_view kBodyTag = "<body>";
constexpr std::string_view kKioskBodyTag = "<body class=\"kiosk\">";
constexpr std::string_view kTitle = "<title>Relief</title>";
constexpr std::string_view kModuleScriptTag = "<script src=\"relief-page.js\"></script>";
constexpr std::string_view kPageScriptTag = "<script src=\"relief.js\"></script>";

// `tag` once in the page, replaced by `replacement`: a page of another
// version would otherwise be written half changed.
void replace_once(std::string& html, std::string_view tag, std::string_view replacement) {
  const auto at = html.find(tag);
  if (at == std::string::npos || html.find(tag, at + 1) != std::string::npos) {
    throw ToolError("its index.html is not one this relief-tool writes (" + std::string(tag) + " is not in it once)");
  }
  html.replace(at, tag.size(), replacement);
}

// A data block the page's script reads by name (never run: its type is not a script's).
std::string inline_file(std::string_view name, std::span<const std::uint8_t> bytes) {
  return "<script type=\"application/octet-stream\" data-file=\"" + std::string(name) + "\">" +
         base64(zlib_deflated(bytes)) + "</script>\n";
}

// A script as the page's own text. An HTML parser would end it at "</script"
// and read "<!--" as the start of a comment inside it.
std::string inline_script(std::string_view name, std::string_view script) {
  for (const std::string_view breaks : {"</script", "</SCRIPT", "<!--"}) {
    if (script.find(breaks) != std::string_view::npos) {
      throw ToolError("its " + std::string(name) + " holds \"" + std::string(breaks) +
                      "\" and cannot go inside the page");
    }
  }
  return "<script>\n" + std::string(script) + "\n</script>";
}

}  // namespace

std::string html_escaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

std::string page_html_from(std::string_view index_html, bool kiosk, std::string_view title) {
  std::string html(index_html);
  if (kiosk) replace_once(html, kBodyTag, kKioskBodyTag);
  if (!title.empty()) replace_once(html, kTitle, "<title>" + html_escaped(title) + "</title>");
  return html;
}

std::string packed_page(const PageFiles& page, bool kiosk, std::span<const std::uint8_t> picture,
                        std::optional<std::span<const std::uint8_t>> palette, std::string_view title) {
  std::string html = page_html_from(page.index_html, kiosk, title);
  std::string module = inline_file("relief-page.wasm", page.module);
  module += inline_file("logo.bin", picture);
  if (palette) module += inline_file("logo.pal", *palette);
  module += inline_script("relief-page.js", page.module_script);
  replace_once(html, kModuleScriptTag, module);
  replace_once(html, kPageScriptTag, inline_script("relief.js", page.page_script));
  return html;
}

}  // namespace relief::tool
