// relief-tool preview [--dir DIR] --out FILE.png [--scale N] [--no-aspect]:
// runs the intro on the logo and saves the frame of fade step 193, the last
// of the fade-in, just before the wash to white. The picture and colours are
// exactly what the intro's loader and fade made of the two files, odd ones
// included.
#include "tools/commands/preview_command.h"

#include <memory>
#include <string>

#include "intro/timeline.h"
#include "tools/cli/command_options.h"
#include "tools/record/frame_png.h"
#include "tools/cli/tool_support.h"

namespace relief::tool {

namespace {

struct PreviewOptions {
  std::string out;
  IntroRun run;
  PictureOptions picture;
  bool force = false;
};

void run_preview(const PreviewOptions& options) {
  StopSignals stop;
  require_png_name(options.out);
  if (!options.force) refuse_existing_output(options.out);
  const FrameLayout layout = options.picture.layout();
  const Recording recording = record_intro(options.run);
  // The run ends on the fade's last step, whatever came before the fade.
  if (recording.frames.size() < static_cast<std::size_t>(kFadeSteps)) throw ToolError("the run ended before its fade");
  const std::size_t hold = recording.frames.size() - static_cast<std::size_t>(kFadeSteps - kLastFadeInStep) - 1;
  write_frame_png(options.out, *recording.frames[hold], layout, options.force ? Overwrite::Replace : Overwrite::Refuse);
}

}  // namespace

void add_preview_command(CLI::App& app) {
  auto options = std::make_shared<PreviewOptions>();
  CLI::App* preview =
      app.add_subcommand("preview", "Save a PNG of the logo as the intro shows it at the end of the fade-in");
  preview->add_option("--out", options->out, "PNG file to write")->type_name("FILE")->required();
  add_run_options(*preview, options->run, false);
  add_picture_options(*preview, options->picture);
  add_force_option(*preview, options->force);
  preview->callback([options] { run_preview(*options); });
}

}  // namespace relief::tool
