// relief-tool preview [--dir DIR] --out FILE.png [--scale N] [--no-aspect]:
// runs the intro on the logo and saves the frame of fade step 193, the last
// of the fade-in, just before the wash to white. The picture and colours are
// exactly what the intro's loader and fade made of the two files, odd ones
// included.
#include "tools/commands/preview_command.h"

#include <memory>
#include <string>

#include "intro/timeline.h"
#include "tools/base/tool_errors.h"
#include "tools/commands/picture_options.h"
#include "tools/record/frame_png.h"

namespace relief::tool {

namespace {

void run_preview(const PictureRequest& request) {
  StopSignals stop;
  const Recording recording = record_for_picture(request);
  // The run ends on the fade's last step, whatever came before the fade.
  if (recording.frames.size() < static_cast<std::size_t>(kFadeSteps)) throw ToolError("the run ended before its fade");
  const std::size_t hold = recording.frames.size() - static_cast<std::size_t>(kFadeSteps - kLastFadeInStep) - 1;
  write_frame_picture(request.out, *recording.frames[hold], request.picture.layout(), request.overwrite);
}

}  // namespace

void add_preview_command(CLI::App& app) {
  auto request = std::make_shared<PictureRequest>();
  CLI::App* preview =
      app.add_subcommand("preview", "Save a PNG of the logo as the intro shows it at the end of the fade-in");
  add_picture_request_options(*preview, *request, false);
  preview->callback([request] { run_preview(*request); });
}

}  // namespace relief::tool
