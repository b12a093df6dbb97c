// What the fuzzers share: one scratch folder for the process's inputs, and a
// console that keeps the run-time's report.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/dos/console.h"
#include "platform/posix/file_descriptor.h"

namespace relief::fuzz {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  // Replaces the file `name` with `bytes`.
  void put(const char* name, std::span<const std::uint8_t> bytes) const;
  void remove(const char* name) const;

 private:
  std::string path_;
  FileDescriptor fd_;
};

// The process's one scratch folder, made on first use and removed at exit.
const ScratchFolder& scratch_folder();

class KeptReport final : public Console {
 public:
  void write_text(std::string_view text) override { text_ += text; }
  bool is_interactive() override { return false; }
  void wait_for_key() override {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Ends the process as a finding when `holds` is false.
void require(bool holds, const char* what);

}  // namespace relief::fuzz
