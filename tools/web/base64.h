// Base64 (RFC 4648): the standard alphabet with padding, as the one file's
// blocks carry their bytes, and the URL-safe one without, as the page's
// #logo=1. links do.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace relief::tool {

std::string base64(std::span<const std::uint8_t> bytes);
std::string base64url(std::span<const std::uint8_t> bytes);

}  // namespace relief::tool
