// The options that record, screenshot, storyboard and preview share, and the
// steps that screenshot, storyboard and preview, which each write one picture
// of a headless run, open with.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

#include "tools/cli/intro_run.h"
#include "tools/cli/reports.h"
#include "tools/output/atomic_file.h"
#include "tools/record/frame_layout.h"
#include "tools/record/frame_png.h"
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

// Where a picture command may write: a .png or .webp file, or standard output too.
enum class PictureOutputs { Files, FilesOrStandardOutput };

// One picture (PNG or lossless WebP) made from a headless run.
struct PictureRequest {
  std::string out;
  IntroRun run;
  PictureOptions picture;
  Overwrite overwrite = Overwrite::Refuse;
  PictureOutputs outputs = PictureOutputs::Files;
  std::optional<std::string> format;  // with --out -: png or webp
  Reports reports;

  // The format the name or --format says.
  PictureFormat picture_format() const;
  // "shot.png", or "the PNG on standard output".
  std::string written_name() const;
};

// --out FILE (with --format for standard output where `request.outputs` has
// it), the run's options (--machine and --rating with `with_machine`),
// --scale, --no-aspect, --force and --quiet.
void add_picture_request_options(CLI::App& command, PictureRequest& request, bool with_machine);

// Refuses a name the request does not take and, unless replacing, an existing
// file, both before the run; then runs the intro. Throws ToolError.
Recording record_for_picture(const PictureRequest& request);

// The frame that the fade-in ends on, fade step 193, just before the wash to
// white: what preview shows and screenshot shows by default. Throws ToolError
// for a run that ended before its fade.
std::size_t fade_in_end(const Recording& recording);

}  // namespace relief::tool
