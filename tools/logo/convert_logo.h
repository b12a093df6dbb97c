// The whole conversion behind `relief-tool convert`: picture file in,
// "logo.bin" and "logo.pal" out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/logo/logo_core.h"
#include "platform/vga/dac_colour.h"
#include "tools/output/atomic_file.h"

namespace relief::tool {

// convert's choices, and where the picture comes from and the pair goes.
struct ConvertOptions : LogoChoices {
  std::filesystem::path image;
  std::filesystem::path out_dir = ".";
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
