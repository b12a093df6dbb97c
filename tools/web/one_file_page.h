// The page made one self-contained HTML file: its scripts inline, its .wasm
// and the logo pair deflated and inline, so that it plays from disk too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace relief::tool {

// The page's index.html, read from the built page in `page`; a kiosk page
// shows the screen with Play and Fullscreen only. Throws ToolError.
std::string page_html(const std::filesystem::path& page, bool kiosk);

// The one file: the page in `page` with the pair inline (no palette: the page
// plays as the intro does without one). Throws ToolError for a page that
// this relief-tool did not build.
std::string one_file_page(const std::filesystem::path& page, bool kiosk, std::span<const std::uint8_t> picture,
                          const std::optional<std::vector<std::uint8_t>>& palette);

// A file of the page, read whole; a page is a few hundred kilobytes. Throws ToolError.
std::vector<std::uint8_t> read_page_file(const std::filesystem::path& file);

}  // namespace relief::tool
