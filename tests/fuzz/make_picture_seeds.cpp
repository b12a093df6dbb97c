// make_picture_seeds FOLDER: a handful of small pictures for the picture
// reader's fuzzer: baseline and progressive JPEG, colour, grey and CMYK, one
// with an EXIF orientation, and PNG of a few colour types, bit depths, an
// interlaced one and ones with a colour profile and an orientation, GIF and
// WebP, still and animated.
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/picture_files.h"

namespace {

// The stream is a temporary, so the file is flushed and closed when the statement ends. Binary
// mode keeps bytes that look like line ends unchanged.
void save(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace relief::test;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_picture_seeds FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  // An output stream does not create folders, so this comes before the first save. A folder that
  // already exists is fine, and its files of the same names are replaced.
  std::filesystem::create_directories(folder);
  std::vector<std::uint8_t> colour(24 * 16 * 3);
  // The product wraps modulo 256, so the bytes form a repeatable pattern: byte 24 is 264 - 256 =
  // 8. The seeds need no random source and come out the same on each run.
  for (std::size_t i = 0; i < colour.size(); ++i) colour[i] = static_cast<std::uint8_t>(i * 11);
  std::vector<std::uint8_t> greys(24 * 16);
  for (std::size_t i = 0; i < greys.size(); ++i) greys[i] = static_cast<std::uint8_t>(i * 5);
  save(folder / "colour.jpg", jpeg_bytes(24, 16, 3, colour, 80));
  save(folder / "grey.jpg", jpeg_bytes(24, 16, 1, greys, 80));
  save(folder / "progressive.jpg", progressive_jpeg_bytes(24, 16, greys, false));
  // write_png takes 16-bit samples at every depth, so the grey bytes are widened with their values
  // unchanged.
  std::vector<std::uint16_t> samples(greys.begin(), greys.end());
  write_png(folder / "grey8.png", 24, 16, {PNG_COLOR_TYPE_GRAY, 8}, samples);
  write_png(folder / "interlaced.png", 24, 16, {PNG_COLOR_TYPE_GRAY, 8, true}, samples);
  std::vector<std::uint16_t> indices(24 * 16);
  // Values 0 to 3 are all that two bits can hold, and each has its entry in the palette of four.
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>(i % 4);
  write_png(folder / "palette2.png", 24, 16, {PNG_COLOR_TYPE_PALETTE, 2}, indices,
            {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {255, 128});
  std::vector<std::uint16_t> rgba16(24 * 16 * 4);
  // Multiplying by 997 fills both bytes of a sample, as in 997 = 0x03E5, so the high and low
  // halves differ.
  for (std::size_t i = 0; i < rgba16.size(); ++i) rgba16[i] = static_cast<std::uint16_t>(i * 997);
  write_png(folder / "rgba16.png", 24, 16, {PNG_COLOR_TYPE_RGB_ALPHA, 16}, rgba16);
  // EXIF orientation 6 is a quarter turn, as is the 8 used for the PNG below: a picture stored 24
  // by 16 is shown 16 by 24.
  save(folder / "oriented.jpg", oriented_jpeg_bytes(24, 16, 1, greys, 6));
  std::vector<std::uint8_t> inks(24 * 16 * 4);
  for (std::size_t i = 0; i < inks.size(); ++i) inks[i] = static_cast<std::uint8_t>(i * 7);
  // Both files get the same four bytes per pixel; only the last argument differs.
  save(folder / "cmyk.jpg", cmyk_jpeg_bytes(24, 16, inks, false));
  save(folder / "ycck.jpg", cmyk_jpeg_bytes(24, 16, inks, true));
  std::vector<std::uint16_t> rgb(colour.begin(), colour.end());
  write_png_with_profile(folder / "profile.png", 24, 16, rgb, linear_rgb_profile());
  write_oriented_grey_png(folder / "oriented.png", 24, 16, greys, 8);
  const std::vector<PngColour> four = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  std::vector<std::uint8_t> frame(indices.begin(), indices.end());
  save(folder / "still.gif", gif_bytes(24, 16, four, {frame}, 3));
  save(folder / "animated.gif", gif_bytes(24, 16, four, {frame, greys}, -1, true));
  std::vector<std::uint8_t> rgba(24 * 16 * 4);
  for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 13);
  save(folder / "still.webp", webp_bytes(24, 16, {rgba}));
  // The second frame is flat, 200 in every byte, and takes its size from the first because both
  // must cover the same 24 by 16 pixels.
  save(folder / "animated.webp", webp_bytes(24, 16, {rgba, std::vector<std::uint8_t>(rgba.size(), 200)}));
  return 0;
}
