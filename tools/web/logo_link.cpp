// The pair behind the palette's 768 bytes, packed as the one file's blocks are.
#include "tools/web/logo_link.h"

#include <algorithm>
#include <vector>

#include "platform/vga/screen_format.h"
#include "tools/web/base64.h"
#include "tools/web/deflate.h"

namespace relief::tool {

std::string logo_link(std::span<const std::uint8_t> palette, std::span<const std::uint8_t> picture) {
  std::vector<std::uint8_t> pair(kPaletteBytes, 0);
  std::copy_n(palette.begin(), std::min(palette.size(), kPaletteBytes), pair.begin());
  pair.insert(pair.end(), picture.begin(), picture.end());
  return "#logo=1." + base64url(raw_deflated(pair));
}

}  // namespace relief::tool
