// The built page in a folder, as relief-tool web ships it: its index.html for
// a site, or the page packed into one self-contained file (one_file_packing.h,
// which the page's maker packs with too).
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
// shows the screen with Play and Fullscreen only; a `title` (HTML-escaped
// here) replaces "Relief". Throws ToolError.
std::string page_html(const std::filesystem::path& page, bool kiosk, std::string_view title = {});

// The one file: the page in `page` with the pair inline (no palette: the page
// plays as the intro does without one). Throws ToolError for a page that
// this relief-tool did not build.
std::string one_file_page(const std::filesystem::path& page, bool kiosk, std::span<const std::uint8_t> picture,
                          const std::optional<std::vector<std::uint8_t>>& palette, std::string_view title = {});

// A file of the page, read whole; a page is a few hundred kilobytes. Throws ToolError.
std::vector<std::uint8_t> read_page_file(const std::filesystem::path& file);

}  // namespace relief::tool
