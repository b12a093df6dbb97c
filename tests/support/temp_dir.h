// A fresh folder per test, removed afterwards, and reading a file whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace relief::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  void write(const std::string& name, std::span<const std::uint8_t> bytes) const;
  std::vector<std::uint8_t> read(const std::string& name) const;
  // Every entry in the folder, sorted.
  std::vector<std::string> entries() const { return entries_of(path_); }
  static std::vector<std::string> entries_of(const std::filesystem::path& folder);

 private:
  std::filesystem::path path_;
};

// A file's bytes or text, whole (empty when it cannot be read).
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path);
std::string file_text(const std::filesystem::path& path);

}  // namespace relief::test
