// Drawing the progress bar.
#include "tools/record/progress_bar.h"

#include <unistd.h>

#include <cstdio>

namespace relief::tool {

namespace {
// Redraws one line on standard error, and only when the whole percentage has changed, so frequent
// updates cost little.
constexpr int kBarWidth = 40;
}

ProgressBar::ProgressBar(std::string label, std::size_t total, bool wanted)
    : label_(std::move(label)), total_(total), shown_(wanted && isatty(STDERR_FILENO) == 1) {}

ProgressBar::~ProgressBar() {
  // Moves off the bar's line, if one was ever drawn.
  if (shown_ && drawn_percent_ >= 0) std::fputc('\n', stderr);
}

void ProgressBar::update(std::size_t done) {
  if (!shown_ || total_ == 0) return;
  const int percent = static_cast<int>(100 * (done < total_ ? done : total_) / total_);
  if (percent == drawn_percent_) return;
  drawn_percent_ = percent;
  const int filled = percent * kBarWidth / 100;
  // The precision cuts the 40 hashes and the padded empty string fills the rest: 37% gives 14 and
  // 26.
  std::fprintf(stderr, "\r%s [%.*s%*s] %3d%%", label_.c_str(), filled, "########################################",
               kBarWidth - filled, "", percent);
  std::fflush(stderr);
}

}  // namespace relief::tool
