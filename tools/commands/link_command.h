// relief-tool link [--dir DIR] [--base URL]: the address that plays a
// folder's pair in the page, as the page's maker writes it after a picture:
// URL#logo=1. and base64url (no padding) of raw DEFLATE of logo.pal's 768
// bytes followed by logo.bin's.
#pragma once

#include <CLI/CLI.hpp>

namespace relief::tool {

void add_link_command(CLI::App& app);

}  // namespace relief::tool
