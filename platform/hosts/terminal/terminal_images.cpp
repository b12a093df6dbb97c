// Images for the terminals that scale them: zlib for kitty, libpng for iTerm,
// and base64 for both.
#include "platform/hosts/terminal/terminal_images.h"

#include <glib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace relief {

namespace {

// Turns a frame of palette indices and colours into one complete escape sequence carrying it as an
// image. The caller picks a scale with image_scale and passes it to kitty_image or iterm_image,
// which repeats each pixel that many times both ways, compresses the result and writes it as
// base64 inside the protocol's string. The kitty path expands the palette to RGB first; the iTerm
// path keeps the indices and stores the palette in the PNG. Nothing is kept between calls, and
// neither sequence moves the cursor to the picture's place, so the caller must do that first.
constexpr int kLargestScale = 2;
// kitty takes an image's data in pieces of at most 4096 base64 characters.
constexpr std::size_t kKittyChunk = 4096;
// Of zlib's levels, the fastest: the picture's flat areas compress as well as at 9.
constexpr int kCompressionLevel = 1;

// GLib allocates the text, so it is copied and then released with g_free.
std::string base64(const std::string& bytes) {
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(text);
  g_free(text);
  return out;
}

std::string compressed(const std::string& bytes) {
  // The worst-case size going in, so that the buffer cannot be too small; compress2 replaces it
  // with the bytes written, and the resize below cuts off the rest.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), kCompressionLevel) != Z_OK) {
    throw std::runtime_error("cannot compress the terminal's picture");
  }
  out.resize(size);
  return out;
}

// The frame as an indexed PNG of `scale` x `scale` pixels a pixel.
std::string png_of(const DisplayFrame& frame, int scale) {
  const auto width = static_cast<std::size_t>(kScreenWidth * scale);
  const auto height = static_cast<std::size_t>(kScreenHeight * scale);
  std::vector<std::uint8_t> pixels(width * height);
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* source = frame.pixels.data() + (y / static_cast<std::size_t>(scale)) * kScreenWidth;
    for (std::size_t x = 0; x < width; ++x) pixels[y * width + x] = source[x / static_cast<std::size_t>(scale)];
  }
  // Zeroed because libpng requires its opaque pointer to be null before a write begins.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = 256;
  png_alloc_size_t size = 0;
  // This pass only measures. Row stride 0 means rows packed without padding, as `pixels` is laid
  // out.
  if (png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, frame.colours.data()) == 0) {
    throw std::runtime_error(std::string("cannot make the terminal's picture: ") + image.message);
  }
  std::string out(size, '\0');
  if (png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, frame.colours.data()) == 0) {
    throw std::runtime_error(std::string("cannot make the terminal's picture: ") + image.message);
  }
  out.resize(size);
  return out;
}

}  // namespace

int image_scale(CellArea area, int cell_width, int cell_height) {
  const long width = static_cast<long>(area.columns) * cell_width;
  const long height = static_cast<long>(area.rows) * cell_height;
  // The tighter direction decides: 80 x 24 cells of 10 x 20 give 800 x 480 pixels, so min(2, 2) =
  // 2, while 60 columns give 600 / 320 = 1. An area smaller than the picture gives 0, raised to 1.
  const long fits = std::min(width / kScreenWidth, height / kScreenHeight);
  return static_cast<int>(std::clamp(fits, 1L, static_cast<long>(kLargestScale)));
}

std::string scaled_rgb(const DisplayFrame& frame, int scale) {
  const auto width = static_cast<std::size_t>(kScreenWidth * scale);
  const auto height = static_cast<std::size_t>(kScreenHeight * scale);
  std::string rgb(width * height * 3, '\0');
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* source = frame.pixels.data() + (y / static_cast<std::size_t>(scale)) * kScreenWidth;
    char* row = rgb.data() + y * width * 3;
    for (std::size_t x = 0; x < width; ++x) {
      // Three palette bytes per index. At scale 2, output columns 0 and 1 both read source pixel
      // 0, and column 639 reads 319.
      const std::uint8_t* colour = frame.colours.data() + std::size_t{source[x / static_cast<std::size_t>(scale)]} * 3;
      row[x * 3] = static_cast<char>(colour[0]);
      row[x * 3 + 1] = static_cast<char>(colour[1]);
      row[x * 3 + 2] = static_cast<char>(colour[2]);
    }
  }
  return rgb;
}

std::string kitty_image(const DisplayFrame& frame, int scale, CellArea area) {
  const std::string data = base64(compressed(scaled_rgb(frame, scale)));
  // Image 1's placement 1 again replaces the last picture where it stands;
  // C=1 leaves the cursor, q=2 asks for no answer (it would come as keys).
  std::string out = "\x1b_Ga=T,f=24,o=z,i=1,p=1,q=2,C=1,s=" + std::to_string(kScreenWidth * scale) +
                    ",v=" + std::to_string(kScreenHeight * scale) + ",c=" + std::to_string(area.columns) +
                    ",r=" + std::to_string(area.rows);
  // The first piece continues the header, so its m key needs a comma; later pieces open their own
  // sequence. 10000 characters go as 4096 with m=1, 4096 with m=1 and 1808 with m=0; up to 4096 go
  // whole, without m.
  for (std::size_t at = 0; at < data.size() || at == 0; at += kKittyChunk) {
    const bool last = at + kKittyChunk >= data.size();
    if (at > 0) out += "\x1b_G";
    out += last ? (at > 0 ? "m=0;" : ";") : (at > 0 ? "m=1;" : ",m=1;");
    out.append(data, at, kKittyChunk);
    out += "\x1b\\";
  }
  return out;
}

// The size field counts the PNG's bytes before base64.
std::string iterm_image(const DisplayFrame& frame, int scale, CellArea area) {
  const std::string png = png_of(frame, scale);
  return "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) + ";width=" + std::to_string(area.columns) +
         ";height=" + std::to_string(area.rows) + ";preserveAspectRatio=0:" + base64(png) + "\a";
}

}  // namespace relief
