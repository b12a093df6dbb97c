// Three bytes to four digits; the last group padded with '=', or cut short.
#include "tools/web/base64.h"

#include <string_view>

namespace relief::tool {

namespace {

// Turns bytes into text six bits at a time, in one loop for both alphabets; the callers differ
// only in their digits and in whether the end is padded. Empty input gives an empty string.
std::string encoded(std::span<const std::uint8_t> bytes, std::string_view digits, bool padded) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    // Missing bytes count as zero bits. The single byte 0x4D makes the group 0x4D0000, digits 19
    // and 16: "TQ==" padded, "TQ" without.
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (left > 1 ? std::uint32_t{bytes[i + 1]} << 8 : 0) |
                                (left > 2 ? std::uint32_t{bytes[i + 2]} : 0);
    text += digits[(group >> 18) & 63];
    text += digits[(group >> 12) & 63];
    if (left > 1) text += digits[(group >> 6) & 63];
    else if (padded) text += '=';
    if (left > 2) text += digits[group & 63];
    else if (padded) text += '=';
  }
  return text;
}

}  // namespace

std::string base64(std::span<const std::uint8_t> bytes) {
  return encoded(bytes, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", true);
}

std::string base64url(std::span<const std::uint8_t> bytes) {
  return encoded(bytes, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", false);
}

}  // namespace relief::tool
