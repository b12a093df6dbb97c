// Frames to PNG.
#include "tools/record/frame_png.h"

#include "tools/cli/tool_support.h"
#include "tools/record/progress_bar.h"

namespace relief::tool {

namespace {

void write_png_image(const std::filesystem::path& path, const Frame& frame, const FrameLayout& layout) {
  if (layout.scale() == 1) {
    write_indexed_png(path, layout.size(), layout.scale_indices(frame), frame.colours);
  } else {
    write_rgb_png(path, layout.size(), layout.scale_rgb(frame));
  }
}

}  // namespace

void require_png_name(const std::string& name) {
  if (lowercase_extension(name) != ".png") {
    throw UsageError("'" + name + "' is not a .png file name");
  }
}

void write_frame_png(const std::filesystem::path& path, const Frame& frame, const FrameLayout& layout,
                     Overwrite overwrite) {
  StopSignals stop;
  AtomicFile file(path, overwrite);
  file.write_by_name([&](const std::filesystem::path& temporary) { write_png_image(temporary, frame, layout); });
  throw_if_stopped(stop);
  file.commit();
}

void write_png_frames(const FramePattern& pattern, const Recording& recording, const FrameLayout& layout,
                      Overwrite overwrite) {
  StopSignals stop;
  AtomicFrameSequence frames([&pattern](std::uint64_t number) { return pattern.name_for(number); }, overwrite);
  ProgressBar progress("writing PNG frames", recording.frames.size());
  for (std::size_t i = 0; i < recording.frames.size(); ++i) {
    throw_if_stopped(stop);
    frames.write_frame(
        i + 1, [&](const std::filesystem::path& staged) { write_png_image(staged, *recording.frames[i], layout); });
    progress.update(i + 1);
  }
  throw_if_stopped(stop);
  frames.commit(recording.frames.size());
}

}  // namespace relief::tool
