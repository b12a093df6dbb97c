// The gallery of our own samples: pictures drawn here in code, each converted
// as a user would convert it, with a ramp that suits it. Every sample lives in
// a folder of its own, NAME/, holding "source.png", "logo.bin" and "logo.pal".
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/logo/convert_logo.h"

namespace relief::tool {

struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> grey;  // row by row
};

struct GallerySample {
  std::string_view name;         // its folder
  std::string_view description;  // one line, for people
  std::string_view ramp;
  Fit fit;
  Relief relief;  // Auto for drawn art: the gallery shows what the default makes of it
  GreyPicture (*draw)();
};

inline constexpr std::string_view kGallerySourceName = "source.png";

std::span<const GallerySample> gallery_samples();

// White lettering in the 8 x 8 font, each font pixel `scale` pixels square,
// centred on a black picture; lines apart by '\n'.
GreyPicture draw_pixel_font_text(std::string_view text, int scale, int width, int height);

// The conversion that makes a sample's pair from its source picture.
ConvertOptions gallery_conversion(const GallerySample& sample, const std::filesystem::path& source,
                                  const std::filesystem::path& out_dir, Overwrite overwrite);

// Writes NAME/source.png, NAME/logo.bin and NAME/logo.pal under `folder` for
// every sample, making the NAME folders that are missing; with Refuse,
// refuses before writing anything when one of the files exists.
void write_gallery(const std::filesystem::path& folder, Overwrite overwrite);

}  // namespace relief::tool
