// Per-test folders.
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace relief::test {

// Makes a uniquely named folder under the system's temporary directory and removes it with its
// contents on destruction. In between, files are written and read by names relative to it, the
// reading through file_bytes, which takes a path anywhere.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "relief-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  // mkdtemp has replaced the X's in pattern's own buffer, so it now names the created folder.
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A folder left without write or search permission could not be emptied; errors are dropped
  // because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, std::span<const std::uint8_t> bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> TempDir::read(const std::string& name) const { return file_bytes(path_ / name); }

std::vector<std::string> TempDir::entries_of(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  // directory_iterator promises no order, and callers compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // On a stream that failed to open, the first iterator already equals the end.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace relief::test
