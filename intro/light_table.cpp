// buildLightTable: a cone of light, 250 at (125, 125), falling off linearly to
// 0 at a distance of 125 index steps.
#include <cmath>

#include "intro/phases.h"

namespace relief {

void buildLightTable(IntroState& state) {
  for (int i = 0; i < kLightTableSize; ++i) {
    for (int j = 0; j < kLightTableSize; ++j) {
      const auto nx = static_cast<float>(static_cast<double>(j - 125) / 125.0);
      const auto ny = static_cast<float>(static_cast<double>(i - 125) / 125.0);
      const double distance = std::sqrt(std::pow(static_cast<double>(nx), 2.0) + std::pow(static_cast<double>(ny), 2.0));
      auto h = static_cast<float>(1.0 - distance);
      if (h < 0.0f) h = +0.0f;
      state.lightTable[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          static_cast<std::int16_t>(std::nearbyint(static_cast<double>(h) * 250.0));
    }
  }
}

}  // namespace relief
