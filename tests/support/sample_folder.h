// The sample the tree carries in assets/ ("logo.bin", "logo.pal", the source
// picture and the gallery), as the tests name it, read it and copy it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace relief::test {

inline const std::filesystem::path kSampleDir = std::filesystem::path(RELIEF_SOURCE_DIR) / "assets";

// assets/NAME, whole.
std::vector<std::uint8_t> sample_file(const std::string& name);

// A fresh folder holding copies of the sample's files `names`.
class SampleFolder : public TempDir {
 public:
  explicit SampleFolder(std::initializer_list<const char*> names = {"logo.bin", "logo.pal"});
};

}  // namespace relief::test
