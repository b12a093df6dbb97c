// Frames to PNG.
#include "tools/record/frame_png.h"

#include <vector>

#include "tools/record/pending_file.h"
#include "tools/record/progress_bar.h"
#include "tools/record/stop_requests.h"
#include "tools/tool_support.h"

namespace relief::tool {

namespace {

void write_png_image(const std::filesystem::path& path, const Frame& frame, const FrameLayout& layout) {
  if (layout.scale() == 1) {
    write_indexed_png(path, layout.size(), layout.scale_indices(frame), frame.colours);
  } else {
    write_rgb_png(path, layout.size(), layout.scale_rgb(frame));
  }
}

// Removes the files it was told about unless dismissed.
class WrittenFiles {
 public:
  ~WrittenFiles() {
    std::error_code ignored;
    for (const auto& path : paths_) std::filesystem::remove(path, ignored);
  }
  void add(std::filesystem::path path) { paths_.push_back(std::move(path)); }
  void keep() { paths_.clear(); }

 private:
  std::vector<std::filesystem::path> paths_;
};

}  // namespace

void require_png_name(const std::string& name) {
  if (lowercase_extension(name) != ".png") {
    throw UsageError("'" + name + "' is not a .png file name");
  }
}

void write_frame_png(const std::filesystem::path& path, const Frame& frame, const FrameLayout& layout) {
  PendingFile file(path);
  file.close_descriptor();
  write_png_image(file.temporary_path(), frame, layout);
  file.commit();
}

void write_png_frames(const FramePattern& pattern, const Recording& recording, const FrameLayout& layout) {
  const StopRequests stop;
  ProgressBar progress("writing PNG frames", recording.frames.size());
  WrittenFiles written;
  for (std::size_t i = 0; i < recording.frames.size(); ++i) {
    stop.throw_if_requested();
    const std::filesystem::path path = pattern.name_for(i + 1);
    write_frame_png(path, *recording.frames[i], layout);
    written.add(path);
    progress.update(i + 1);
  }
  written.keep();
}

}  // namespace relief::tool
