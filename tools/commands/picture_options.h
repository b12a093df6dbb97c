// The options that record, screenshot, storyboard and preview share, and the
// steps that screenshot, storyboard and preview, which each write one picture
// of a headless run, open with.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

#include "tools/cli/intro_run.h"
#include "tools/output/atomic_file.h"
#include "tools/record/frame_layout.h"
#include "tools/record/intro_capture.h"

namespace relief::tool {

struct PictureOptions {
  std::optional<int> scale;
  bool no_aspect = false;

  FrameLayout layout(int default_scale = 1) const { return FrameLayout(scale.value_or(default_scale), !no_aspect); }
};

// --scale and --no-aspect.
void add_picture_options(CLI::App& command, PictureOptions& picture);
// --force for an output file.
void add_output_force_option(CLI::App& command, Overwrite& overwrite);

// The names a picture command takes: ".png", or ".webp" too.
enum class PictureNames { Png, PngOrWebp };

// One picture made from a headless run.
struct PictureRequest {
  std::string out;
  IntroRun run;
  PictureOptions picture;
  Overwrite overwrite = Overwrite::Refuse;
  PictureNames names = PictureNames::Png;
};

// --out FILE (its help naming `request.names`), the run's options (--machine
// and --rating with `with_machine`), --scale, --no-aspect and --force.
void add_picture_request_options(CLI::App& command, PictureRequest& request, bool with_machine);

// Refuses a name the request does not take and, unless replacing, an existing
// file, both before the run; then runs the intro. Throws ToolError.
Recording record_for_picture(const PictureRequest& request);

}  // namespace relief::tool
