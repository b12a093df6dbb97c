// The options that record, screenshot, storyboard and preview share.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>

#include "tools/record/frame_layout.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {

struct PictureOptions {
  std::optional<int> scale;
  bool no_aspect = false;

  FrameLayout layout(int default_scale = 1) const { return FrameLayout(scale.value_or(default_scale), !no_aspect); }
};

// --dir, and with `with_machine` also --machine and --rating.
void add_run_options(CLI::App& command, IntroRun& run, bool with_machine);
// --force: replace an existing output file.
void add_force_option(CLI::App& command, bool& force);
// --scale and --no-aspect.
void add_picture_options(CLI::App& command, PictureOptions& picture);

}  // namespace relief::tool
