// relief-tool screenshot --at N --out FILE.png [--dir DIR] [--scale N]
// [--no-aspect] [--rating N] [--machine MODEL]: what retrace N showed.
#include "tools/commands/screenshot_command.h"

#include <filesystem>
#include <memory>
#include <string>

#include "tools/base/tool_errors.h"
#include "tools/cli/command_line.h"
#include "tools/commands/picture_options.h"
#include "tools/record/frame_png.h"

namespace relief::tool {

namespace {

struct ScreenshotOptions {
  std::uint64_t at = 1;
  PictureRequest png;
};

void run_screenshot(const ScreenshotOptions& options) {
  StopSignals stop;
  const Recording recording = record_for_picture(options.png);
  if (options.at > recording.frames.size()) {
    throw ToolError("the run showed " + std::to_string(recording.frames.size()) + " frames; --at must be 1 to " +
                    std::to_string(recording.frames.size()));
  }
  write_frame_picture(options.png.out, *recording.frames[options.at - 1], options.png.picture.layout(),
                      options.png.overwrite);
}

}  // namespace

void add_screenshot_command(CLI::App& app) {
  auto options = std::make_shared<ScreenshotOptions>();
  CLI::App* screenshot =
      app.add_subcommand("screenshot", "Save the frame that one retrace showed as a PNG or lossless WebP");
  screenshot->add_option("--at", options->at, "Retrace number, as in the trace (1 is the first)")
      ->type_name("N")
      ->required()
      ->check(whole_number_from(1));
  options->png.names = PictureNames::PngOrWebp;
  add_picture_request_options(*screenshot, options->png, true);
  screenshot->callback([options] { run_screenshot(*options); });
}

}  // namespace relief::tool
