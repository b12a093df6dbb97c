// A progress bar on standard error, drawn only when standard error is a
// terminal, so logs and pipes stay clean, and not under --quiet.
#pragma once

#include <cstddef>
#include <string>

namespace relief::tool {

class ProgressBar {
 public:
  // Drawn only when `wanted` (not under --quiet) and on a terminal.
  ProgressBar(std::string label, std::size_t total, bool wanted = true);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // `done` of the total are finished.
  void update(std::size_t done);

 private:
  std::string label_;
  std::size_t total_;
  bool shown_;
  int drawn_percent_ = -1;
};

}  // namespace relief::tool
