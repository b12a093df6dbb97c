// The limit the emulated PC's byte path is measured against: the intro's
// steps written as a plain C++ loop over plain arrays, with no run-time, no
// adapter and no segments. bench/ keeps it as the reference for the sweep
// frame (relief_bench) and for a whole traced run (plain_array_trace).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace relief::plain {

inline constexpr int kWidth = 320;
inline constexpr int kHeight = 200;
inline constexpr int kTableSize = 126;

struct Intro {
  // The picture and the 402 bytes of the buffer after it, which the last row reads.
  std::array<std::uint8_t, 64402> picture{};
  std::array<std::uint8_t, kWidth * kHeight> screen{};
  std::array<std::uint8_t, 768> dac{};
  std::array<std::int16_t, 768> target{};
  std::array<std::array<std::int16_t, kTableSize>, kTableSize> light{};
};

inline void build_light_table(Intro& intro) {
  for (int i = 0; i < kTableSize; ++i) {
    for (int j = 0; j < kTableSize; ++j) {
      const auto nx = static_cast<float>(static_cast<double>(j - 125) / 125.0);
      const auto ny = static_cast<float>(static_cast<double>(i - 125) / 125.0);
      const double distance =
          std::sqrt(std::pow(static_cast<double>(nx), 2.0) + std::pow(static_cast<double>(ny), 2.0));
      auto h = static_cast<float>(1.0 - distance);
      if (h < 0.0f) h = +0.0f;
      intro.light[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
          static_cast<std::int16_t>(std::nearbyint(static_cast<double>(h) * 250.0));
    }
  }
}

inline int fold(int index) { return 125 - std::abs(125 - index); }

// One sweep frame for the light at (light_x, 100): the same steps per pixel
// as the intro's, on the flat picture and screen.
inline void sweep_frame(Intro& intro, int light_x) {
  for (int y = 1; y < kHeight; ++y) {
    const int dy = y - 100;
    const std::uint8_t* source = intro.picture.data() + y * kWidth;
    std::uint8_t* target = intro.screen.data() + y * kWidth;
    for (int x = 1; x < kWidth; ++x) {
      const int centre = source[x];
      const int height = centre - 125;
      int vertical = source[x + kWidth] - height - dy;
      int horizontal = source[x + 1] - height - (x - light_x);
      if (vertical < 1 || vertical > 249) vertical = 1;
      if (horizontal < 0 || horizontal > 250) horizontal = 0;
      target[x] = static_cast<std::uint8_t>(
          intro.light[static_cast<std::size_t>(fold(vertical))][static_cast<std::size_t>(fold(horizontal))] & 0xFF);
    }
  }
}

inline void reveal(Intro& intro) {
  intro.dac.fill(0);
  for (int y = 1; y < kHeight; ++y) {
    for (int x = 1; x < kWidth; ++x) {
      intro.screen[static_cast<std::size_t>(y * kWidth + x)] = intro.picture[static_cast<std::size_t>(y * kWidth + x)];
    }
  }
}

inline void fade_step(Intro& intro, int step) {
  for (std::size_t k = 0; k < intro.dac.size(); ++k) {
    int level = intro.dac[k];
    if (step <= 193) {
      if (intro.target[k] > level) ++level;
    } else if (step <= 256) {
      if (level < 63) ++level;
    } else if (level > 0) {
      --level;
    }
    intro.dac[k] = static_cast<std::uint8_t>(level & 0x3F);
  }
}

// The light's position for each of the 93 frames.
template <typename Frame>
void for_each_light_position(Frame frame) {
  int light_x = -130;
  int velocity = 3;
  for (int n = 1; n <= 93; ++n) {
    if (light_x < 10) {
      ++velocity;
    } else if (light_x > 220) {
      --velocity;
    }
    light_x += velocity;
    frame(light_x);
  }
}

}  // namespace relief::plain
