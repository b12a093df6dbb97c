// The page made one self-contained HTML file, from the built page's files as
// bytes: relief-tool web --out NAME.html and the page's maker both pack with
// this, so that the maker's download is the tool's file byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace relief::tool {

// The built page's files that the one file carries, as they are on disk.
struct PageFiles {
  std::string_view index_html;
  std::string_view page_script;    // relief.js
  std::string_view module_script;  // relief-page.js
  std::span<const std::uint8_t> module;  // relief-page.wasm
};

// `text` as HTML text or an attribute's value: & < > " ' as references.
std::string html_escaped(std::string_view text);

// The page's index.html as a site or the one file starts from: a kiosk page
// shows the screen with Play and Fullscreen only; a `title` (HTML-escaped
// here) replaces "Relief". Throws ToolError for a page this relief-tool did
// not build.
std::string page_html_from(std::string_view index_html, bool kiosk, std::string_view title);

// The one file: the page's scripts inline, its .wasm and the pair deflated
// (zlib's format) and inline in base64; no palette block without a palette
// (the page plays as the intro does without one). Throws ToolError for a page
// this relief-tool did not build.
std::string packed_page(const PageFiles& page, bool kiosk, std::span<const std::uint8_t> picture,
                        std::optional<std::span<const std::uint8_t>> palette, std::string_view title);

}  // namespace relief::tool
