// The recording as a looping animated GIF: one palette image per shown
// frame (the frames are palette images, so nothing is quantized), covering
// only the pixels that changed colour, with a table of just the colours it
// needs or the global one, and the unchanged pixels in it transparent when
// that is smaller.
#pragma once

#include <filesystem>

#include "tools/output/atomic_file.h"
#include "tools/record/frame_layout.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {

// Writes through a temporary file, or to standard output for "-"; `plays`
// times, 0 for ever. Throws ToolError.
RecordingSummary write_gif(const std::filesystem::path& path, const Recording& recording, const FrameLayout& layout,
                           Overwrite overwrite = Overwrite::Refuse, int plays = 0);

}  // namespace relief::tool
