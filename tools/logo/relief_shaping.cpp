// Bevel, soft and the choice between them.
#include "tools/logo/relief_shaping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "tools/base/tool_error.h"

namespace relief::tool {

namespace {

constexpr int kFlatStep = 2;
constexpr double kBevelSmoothing = 0.75;
constexpr int kDetailStep = 24;
constexpr int kEdgeReach = 2;
// A picture with no more fine detail than this is taken for flat shapes.
constexpr double kMostDetailForBevel = 0.06;
// A picture with fewer hard edges than this has no shapes to speak of.
constexpr double kLeastEdgesForShapes = 0.001;

std::size_t index_of(int x, int y) { return static_cast<std::size_t>(y * kScreenWidth + x); }

double smoothstep(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// A neighbour within reach of a slope, and how much of the step to it a pixel
// takes on when it is the nearest pixel beyond that step. The slope is
// centred on the edge between two pixels, which lies half a pixel short of
// the neighbour's centre: the two pixels on either side of an edge meet
// halfway up, so shapes keep their outlines.
struct Neighbour {
  int dx, dy;
  double share;
};

// Every offset that can matter, nearest first.
std::vector<Neighbour> neighbours_within(double width) {
  const int reach = static_cast<int>(std::ceil(width / 2 + 0.5));
  std::vector<std::pair<double, Neighbour>> found;
  for (int dy = -reach; dy <= reach; ++dy) {
    for (int dx = -reach; dx <= reach; ++dx) {
      const double distance = std::hypot(dx, dy);
      const double to_edge = distance - 0.5;
      if ((dx == 0 && dy == 0) || to_edge >= width / 2) continue;
      found.push_back({distance, {dx, dy, smoothstep((width / 2 - to_edge) / width)}});
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Neighbour> neighbours;
  for (const auto& entry : found) neighbours.push_back(entry.second);
  return neighbours;
}

// The Gaussian's weights beyond three standard deviations add up to 0.3%.
constexpr double kGaussianReach = 3;

std::string percent(double share) {
  if (share > 0 && share < 0.005) return "under 1%";
  return std::to_string(static_cast<int>(std::lround(share * 100))) + "%";
}

std::string width_text(double width) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", width);
  return text;
}

}  // namespace

std::string_view relief_name(Relief relief) {
  switch (relief) {
    case Relief::Auto: return "auto";
    case Relief::Bevel: return "bevel";
    case Relief::Soft: return "soft";
    case Relief::None: return "none";
  }
  return "";
}

HeightTexture measure_texture(std::span<const std::uint8_t> heights, const Placement& area) {
  const auto step_at = [&](int x, int y) {
    const int here = heights[index_of(x, y)];
    return std::max(std::abs(heights[index_of(x + 1, y)] - here), std::abs(heights[index_of(x, y + 1)] - here));
  };
  const int right = area.left + area.columns - 1;
  const int bottom = area.top + area.rows - 1;
  // Smaller steps right beside a hard edge are its own: anti-aliasing, the
  // resampling's overshoot, a JPEG's ringing. They are not detail.
  std::vector<bool> beside_hard_edge(heights.size());
  for (int y = area.top; y < bottom; ++y) {
    for (int x = area.left; x < right; ++x) {
      if (step_at(x, y) <= kDetailStep) continue;
      for (int ny = std::max(0, y - kEdgeReach); ny <= std::min(kScreenHeight - 1, y + kEdgeReach); ++ny) {
        for (int nx = std::max(0, x - kEdgeReach); nx <= std::min(kScreenWidth - 1, x + kEdgeReach); ++nx) {
          beside_hard_edge[index_of(nx, ny)] = true;
        }
      }
    }
  }
  std::size_t counted = 0, flat = 0, detail = 0, edges = 0;
  for (int y = area.top; y < bottom; ++y) {
    for (int x = area.left; x < right; ++x) {
      const int step = step_at(x, y);
      ++counted;
      if (step <= kFlatStep) ++flat;
      else if (step > kDetailStep) ++edges;
      else if (!beside_hard_edge[index_of(x, y)]) ++detail;
    }
  }
  if (counted == 0) return {1, 0, 0};
  const auto share = [counted](std::size_t part) { return static_cast<double>(part) / static_cast<double>(counted); };
  return {share(flat), share(detail), share(edges)};
}

void check_relief_options(Relief asked, std::optional<double> width) {
  if (!width) return;
  if (asked == Relief::None) throw UsageError("--relief-width goes with --relief auto, bevel or soft only");
  if (!(*width >= kSmallestReliefWidth && *width <= kLargestReliefWidth)) {
    throw UsageError("--relief-width must be " + width_text(kSmallestReliefWidth) + " to " +
                    width_text(kLargestReliefWidth) + " pixels, not " + width_text(*width));
  }
}

ReliefChoice choose_relief(Relief asked, std::optional<double> width, std::span<const std::uint8_t> heights,
                           const Placement& area) {
  check_relief_options(asked, width);
  if (asked == Relief::None) return {Relief::None, 0, "as asked: the picture's values are its heights"};
  ReliefChoice choice;
  if (asked == Relief::Auto && area.in_blocks()) {
    choice.relief = Relief::Bevel;
    choice.reason = "chosen: the picture is enlarged in whole blocks of " + std::to_string(area.block_columns) + " x " +
                    std::to_string(area.block_rows) + " pixels, so its edges are hard";
  } else if (asked == Relief::Auto) {
    const HeightTexture texture = measure_texture(heights, area);
    if (texture.detail <= kMostDetailForBevel && texture.edges < kLeastEdgesForShapes) {
      // Steps of 2 or less all over: a smooth gradient or shading, no shapes.
      choice.relief = Relief::Bevel;
      choice.reason = "chosen: the picture is smooth shading, " + percent(texture.flat) +
                      " of it changing by 2 levels a pixel or less, with no hard edges for a bevel to shape";
    } else if (texture.detail <= kMostDetailForBevel) {
      choice.relief = Relief::Bevel;
      choice.reason = "chosen: " + percent(texture.flat) + " of the picture is flat areas, " +
                      percent(texture.edges) + " hard edges between them and " + percent(texture.detail) +
                      " fine detail, so it is shapes with hard edges";
    } else {
      choice.relief = Relief::Soft;
      choice.reason = "chosen: " + percent(texture.detail) +
                      " of the picture is fine detail, which the sweep would show as grain";
    }
  } else {
    choice.relief = asked;
    choice.reason = "as asked";
  }
  choice.width = width.value_or(choice.relief == Relief::Bevel ? kDefaultBevelWidth : kDefaultSoftWidth);
  return choice;
}

// Seen level by level, the picture is a stack of shapes: for each level t, the
// pixels at t or above. Each shape's edge becomes a rounded slope `width`
// pixels wide, half inside the shape and half outside, and a pixel's height is
// its own value, less what it loses on the slopes of the shapes it belongs to,
// plus what it gains on the slopes of those it lies just outside. Walking
// outwards, nearest first, finds each level's nearest pixel across the edge
// at its exact Euclidean distance: the first pixel found below the level for
// the levels up to the pixel's own, the first found at or above it for the
// levels above. Half the width from an edge a slope has ended, so the walk
// stops there.
void bevel_heights(std::span<std::uint8_t> heights, double width) {
  const std::vector<std::uint8_t> source(heights.begin(), heights.end());
  const auto [lowest, highest] = std::minmax_element(source.begin(), source.end());
  const std::vector<Neighbour> neighbours = neighbours_within(width);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int own = source[index_of(x, y)];
      int below = own;  // the levels up to here have found their lower pixel
      int above = own;  // and those up to here their higher one
      double height = own;
      for (const Neighbour& n : neighbours) {
        if (below == *lowest && above == *highest) break;
        const int nx = x + n.dx;
        const int ny = y + n.dy;
        if (nx < 0 || nx >= kScreenWidth || ny < 0 || ny >= kScreenHeight) continue;
        const int there = source[index_of(nx, ny)];
        if (there < below) {
          height -= (below - there) * n.share;
          below = there;
        } else if (there > above) {
          height += (there - above) * n.share;
          above = there;
        }
      }
      heights[index_of(x, y)] = static_cast<std::uint8_t>(std::clamp(std::lround(height), 0L, 255L));
    }
  }
}

// Two passes of one sampled Gaussian, across and then down, cost its width
// twice a pixel rather than its square. The edges continue outwards.
void soften_heights(std::span<std::uint8_t> heights, double width) {
  const int reach = static_cast<int>(std::ceil(kGaussianReach * width));
  std::vector<float> weights(static_cast<std::size_t>(2 * reach + 1));
  for (int k = -reach; k <= reach; ++k) {
    weights[static_cast<std::size_t>(k + reach)] = static_cast<float>(std::exp(-k * k / (2 * width * width)));
  }
  const float total = std::accumulate(weights.begin(), weights.end(), 0.0f);
  for (float& weight : weights) weight /= total;

  std::vector<float> across(heights.size());
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      float sum = 0;
      for (int k = -reach; k <= reach; ++k) {
        sum +=
            weights[static_cast<std::size_t>(k + reach)] * heights[index_of(std::clamp(x + k, 0, kScreenWidth - 1), y)];
      }
      across[index_of(x, y)] = sum;
    }
  }
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      float sum = 0;
      for (int k = -reach; k <= reach; ++k) {
        sum +=
            weights[static_cast<std::size_t>(k + reach)] * across[index_of(x, std::clamp(y + k, 0, kScreenHeight - 1))];
      }
      heights[index_of(x, y)] = static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
    }
  }
}

void shape_heights(std::span<std::uint8_t> heights, const ReliefChoice& choice) {
  switch (choice.relief) {
    case Relief::Bevel:
      bevel_heights(heights, choice.width);
      // Distances between pixel centres come in steps along a slanted edge;
      // the sweep would show those steps as hatching on its slopes.
      soften_heights(heights, kBevelSmoothing);
      break;
    case Relief::Soft: soften_heights(heights, choice.width); break;
    case Relief::Auto:
    case Relief::None: break;
  }
}

}  // namespace relief::tool
