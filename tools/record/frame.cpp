// Comparing frames by their colours.
#include "tools/record/frame.h"

#include <cstring>

namespace relief::tool {

// Where the palettes differ, compares the three colour bytes each pixel stands for, stopping at
// the first difference, so that renumbered colours still match.
bool looks_the_same(const DisplayFrame& a, const DisplayFrame& b) {
  if (a.colours == b.colours) return a.pixels == b.pixels;
  for (std::size_t i = 0; i < kScreenBytes; ++i) {
    if (std::memcmp(&a.colours[3 * std::size_t{a.pixels[i]}], &b.colours[3 * std::size_t{b.pixels[i]}], 3) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace relief::tool
