// The page's address for a pair, as relief-tool link prints it and the page's
// maker writes it after a picture: #logo=1. and base64url (no padding) of raw
// DEFLATE of logo.pal's 768 bytes followed by logo.bin's. One function for
// both, so that the two links are the same byte for byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace relief::tool {

// The fragment for a pair: "#logo=1." and its packed bytes. A palette
// shorter than 768 bytes is completed with zeros, as the intro reads it.
std::string logo_link(std::span<const std::uint8_t> palette, std::span<const std::uint8_t> picture);

}  // namespace relief::tool
