// The whole conversion behind `relief-tool convert`: picture file in,
// "logo.bin" and "logo.pal" out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/vga/dac_colour.h"
#include "tools/logo/relief_shaping.h"
#include "tools/logo/screen_fit.h"
#include "tools/output/atomic_file.h"

namespace relief::tool {

enum class PaletteMode { Ramp, Colour };

struct ConvertOptions {
  std::filesystem::path image;
  std::filesystem::path out_dir = ".";
  PaletteMode mode = PaletteMode::Ramp;
  std::optional<std::string> ramp;  // ramp mode only; kDefaultRamp when absent
  Fit fit = Fit::Contain;
  Relief relief = Relief::Auto;
  std::optional<double> relief_width;  // pixels; the relief's default when absent
  std::optional<std::string> background;  // a colour, as a ramp names it; chosen from the picture when absent
  Overwrite overwrite = Overwrite::Refuse;
};

struct ConvertReport {
  int picture_width = 0;
  int picture_height = 0;
  std::string picture_format;
  std::vector<std::string> reading;         // what reading did beside decoding: orientation, profile, size
  std::optional<std::string> transparency;  // what shows through, when the picture has any
  Placement placement;
  ReliefChoice relief;
  std::vector<std::string> warnings;
  bool background_chosen = false;  // the background was chosen for the user, not given
  std::vector<std::uint8_t> pixels{};  // the logo written: 320 x 200 values
  DacLevels levels{};                  // and its palette
};

// Checks the options and the targets before reading the picture, and writes
// both files or neither. Throws ToolError.
ConvertReport convert_logo(const ConvertOptions& options);

}  // namespace relief::tool
