// Choosing the background and compositing over it.
#include "tools/logo/transparency.h"

#include <cstdio>

#include "tools/logo/brightness.h"

namespace relief::tool {

namespace {

// Chooses a plain colour to show behind a picture's transparent parts and flattens the picture
// onto it. background_for weighs the shapes' mean brightness against the middle of the scale and
// returns the contrasting colour with a reason for the user; composited blends a background in and
// drops the alpha. Both take pixels already multiplied by their alpha.
constexpr RgbPixel kWhite = pack_rgb(255, 255, 255);
constexpr RgbPixel kBlack = pack_rgb(0, 0, 0);
constexpr double kMiddleBrightness = 127.5;

std::string colour_text(RgbPixel colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", red_of(colour), green_of(colour), blue_of(colour));
  return text;
}

}  // namespace

Background background_for(const Picture& picture, std::optional<RgbPixel> asked) {
  if (asked) return {*asked, "over " + colour_text(*asked) + ", as asked"};
  // The pixels hold colour over black, so their brightness sums to the
  // shapes' own brightness weighted by how opaque they are.
  double brightness_sum = 0;
  double opacity_sum = 0;
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    brightness_sum += brightness(picture.pixels[i]);
    opacity_sum += picture.alpha[i];
  }
  // Also keeps the division below from dividing by zero.
  if (opacity_sum == 0) return {kBlack, "over black: the picture is transparent all over"};
  // Undoes the alpha weighting: a stored brightness of 40 at alpha 51 counts as 255 * 40 / 51 =
  // 200, a light shape.
  const double shapes = 255 * brightness_sum / opacity_sum;
  char mean[16];
  std::snprintf(mean, sizeof mean, "%.0f", shapes);
  if (shapes < kMiddleBrightness) {
    return {kWhite, std::string("over white, since its shapes are dark (brightness ") + mean +
                        " of 255) and would vanish on black"};
  }
  return {kBlack, std::string("over black, since its shapes are light (brightness ") + mean + " of 255)"};
}

Picture composited(Picture picture, RgbPixel background) {
  if (!picture.has_alpha()) return picture;
  const auto over = [](std::uint8_t colour, std::uint8_t under, std::uint8_t alpha) {
    // Only the background is scaled, rounded to nearest: colour 40 at alpha 51 over 255 gives 40 +
    // 204 = 244. The sum fits a byte as long as colour does not exceed alpha.
    return static_cast<std::uint8_t>(colour + (under * (255 - alpha) + 127) / 255);
  };
  for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
    const RgbPixel p = picture.pixels[i];
    const std::uint8_t a = picture.alpha[i];
    picture.pixels[i] = pack_rgb(over(red_of(p), red_of(background), a), over(green_of(p), green_of(background), a),
                                 over(blue_of(p), blue_of(background), a));
  }
  picture.alpha.clear();
  return picture;
}

}  // namespace relief::tool
