// One way from a decoder's samples to sRGB for every reader: an embedded ICC
// profile through lcms2, CMYK (Adobe's inverted kind too) without one by the
// plain ink formula, RGB and grey without one taken as sRGB already.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "tools/image/picture.h"

namespace relief::tool {

// How a decoder lays out one pixel's samples, 8 bits each.
enum class SampleLayout {
  Grey,          // 1 byte
  Rgb,           // 3 bytes
  Rgbx,          // 4 bytes, the fourth (alpha) left to the caller
  Cmyk,          // 4 bytes, 0 = no ink
  InvertedCmyk,  // 4 bytes, 255 = no ink, as Adobe's software writes them
};

class ColourPath {
 public:
  // `profile` may be empty. A profile that lcms2 cannot read, or one for
  // another kind of colour than the samples', is left out, and note() says so.
  ColourPath(SampleLayout layout, std::span<const std::uint8_t> profile);
  ~ColourPath();
  ColourPath(const ColourPath&) = delete;
  ColourPath& operator=(const ColourPath&) = delete;

  // `count` pixels of samples in the layout to 0x00RRGGBB. For Rgbx, `out` may
  // be the samples themselves: each pixel is read before it is written.
  void to_srgb(const std::uint8_t* samples, std::size_t count, RgbPixel* out);

  // What the path does, for the user ("colour profile 'Display P3' converted
  // to sRGB"); empty when the samples are taken as they are.
  const std::string& note() const { return note_; }

 private:
  struct Lcms;
  SampleLayout layout_;
  std::unique_ptr<Lcms> lcms_;
  std::vector<std::uint8_t> converted_;  // one row of RGB from lcms2
  std::string note_;
};

}  // namespace relief::tool
