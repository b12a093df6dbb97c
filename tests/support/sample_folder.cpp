// The sample's files for the tests.
#include "tests/support/sample_folder.h"

namespace relief::test {

std::vector<std::uint8_t> sample_file(const std::string& name) { return file_bytes(kSampleDir / name); }

SampleFolder::SampleFolder(std::initializer_list<const char*> names) {
  for (const char* name : names) std::filesystem::copy_file(kSampleDir / name, path() / name);
}

}  // namespace relief::test
