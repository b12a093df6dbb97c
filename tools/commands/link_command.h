// relief-tool link [--dir DIR] [--base URL]: the address that plays a
// folder's pair in the page, as the page's maker writes it after a picture:
// URL#logo=1. and base64url (no padding) of raw DEFLATE of logo.pal's 768
// bytes followed by logo.bin's.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace relief::tool {

// The fragment for a pair: "#logo=1." and its packed bytes. A palette
// shorter than 768 bytes is completed with zeros, as the intro reads it.
std::string logo_link(std::span<const std::uint8_t> palette, std::span<const std::uint8_t> picture);

void add_link_command(CLI::App& app);

}  // namespace relief::tool
