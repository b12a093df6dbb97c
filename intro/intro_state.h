// The intro's program-wide state: everything the phases share, from start to
// exit, and the platform it runs on. Each phase takes this one object.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/interfaces/port_io.h"
#include "platform/interfaces/run_time_services.h"

namespace relief {

inline constexpr int kLightTableSize = 126;
using LightTable = std::array<std::array<std::int16_t, kLightTableSize>, kLightTableSize>;

struct IntroOptions {
  // Replaces the probe's result (the probe still makes its stores).
  std::optional<std::int16_t> forcedSpeedRating;
};

struct IntroState {
  IntroState(RunTimeServices& runTimeServices, PortIo& portIo, IntroOptions introOptions = {})
      : runTime(runTimeServices), ports(portIo), options(introOptions) {}

  RunTimeServices& runTime;
  PortIo& ports;
  IntroOptions options;

  // The picture and its two 100-row halves.
  Segment imageBuffer = 0;
  Segment upperHalfStart = 0;
  Segment lowerHalfStart = 0;
  // What selectRow leaves for the row being drawn.
  std::int16_t rowOffset = 0;
  Segment sourceHalf = 0;
  Segment screenHalf = 0;

  std::array<std::int16_t, 768> targetPalette{};
  std::int16_t speedRating = 0;
  LightTable lightTable{};
  std::int16_t lightX = 0;
  std::int16_t lightY = 0;
  std::int16_t lightVelocity = 0;

  // Shared working variables; every phase sets each one before reading it.
  std::int16_t row = 0;
  std::int16_t column = 0;
  std::int16_t outer = 0;  // probe pass, sweep frame, fade step
  std::int16_t entry = 0;
  std::int16_t red = 0;
  std::int16_t green = 0;
  std::int16_t blue = 0;
  std::int16_t scratch = 0;
};

}  // namespace relief
