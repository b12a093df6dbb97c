// The whole conversion behind `relief-tool convert`: picture file in,
// "logo.bin" and "logo.pal" out.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/logo/logo_core.h"
#include "tools/output/atomic_file.h"

namespace relief::tool {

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
};

// Checks the options and the targets before reading the picture, and writes
// both files or neither. Throws ToolError.
ConvertReport convert_logo(const ConvertOptions& options);

}  // namespace relief::tool
