// Shaping the heights: the sweep lights a picture by the slopes between
// neighbouring bytes, so a picture of flat areas shows only the one-pixel
// steps between them. Shaping turns those steps into slopes a few pixels wide
// (bevel), or smooths fine detail that would light up as grain (soft).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tools/logo/screen_fit.h"

namespace relief::tool {

enum class Relief {
  Auto,   // bevel or soft, whichever the picture calls for
  Bevel,  // each shape's edge becomes a rounded slope `width` pixels wide, centred on the edge
  Soft,   // a Gaussian blur with a standard deviation of `width` pixels
  None,   // the bytes as the palette mode made them: for pictures that are height maps already
};

inline constexpr double kDefaultBevelWidth = 6;
inline constexpr double kDefaultSoftWidth = 1;
inline constexpr double kSmallestReliefWidth = 0.5;
inline constexpr double kLargestReliefWidth = 24;

std::string_view relief_name(Relief relief);

// What a picture's heights look like, inside the part of the screen it covers.
struct HeightTexture {
  double flat = 0;    // share of pixels within 2 of their right and lower neighbours
  double detail = 0;  // share that step by 3 to 24, away from hard edges: fine detail, noise, soft edges
  double edges = 0;   // share that step by more than 24: hard edges
};

HeightTexture measure_texture(std::span<const std::uint8_t> heights, const Placement& area);

struct ReliefChoice {
  Relief relief = Relief::None;  // never Auto
  double width = 0;              // pixels; 0 for None
  std::string reason;            // why, for the user
};

// Throws ToolError for a width outside kSmallestReliefWidth to
// kLargestReliefWidth, or one given with None.
void check_relief_options(Relief asked, std::optional<double> width);

// Resolves Auto and a missing width, after check_relief_options.
ReliefChoice choose_relief(Relief asked, std::optional<double> width, std::span<const std::uint8_t> heights,
                           const Placement& area);

// 320 x 200 heights in place. A pixel farther than half of `width` from every
// edge keeps its value, so flat areas keep their colours; across an edge the
// heights climb smoothly from the lower side to the higher, meeting halfway
// at the edge, so shapes keep their outlines. No pixel leaves the range of
// the values within half the width of it.
void bevel_heights(std::span<std::uint8_t> heights, double width);

// 320 x 200 heights in place, through a Gaussian of standard deviation
// `width`; the screen's edges continue outwards, so they neither darken nor
// brighten.
void soften_heights(std::span<std::uint8_t> heights, double width);

// The choice applied: a bevel is followed by a 0.75-pixel soften, which evens
// out the steps in which distances between pixel centres come along slanted
// edges.
void shape_heights(std::span<std::uint8_t> heights, const ReliefChoice& choice);

}  // namespace relief::tool
