// relief-tool screenshot [--at T] --out FILE [--format F] [--dir DIR] [--scale N]
// [--no-aspect] [--rating N] [--machine MODEL] [--force] [-q]: what retrace T
// showed, by default the end of the fade-in.
#include "tools/commands/screenshot_command.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tools/base/tool_errors.h"
#include "tools/cli/command_line.h"
#include "tools/commands/picture_options.h"
#include "tools/record/frame_png.h"
#include "tools/record/retrace_time.h"

namespace relief::tool {

namespace {

// CLI11 fills this in while parsing, and run_screenshot reads it afterwards. `at` stays text, so
// that an absent --at remains distinct from every given one.
struct ScreenshotOptions {
  std::optional<std::string> at;
  PictureRequest picture;
};

void run_screenshot(const ScreenshotOptions& options) {
  StopSignals stop;
  const Recording recording = record_for_picture(options.picture);
  const std::size_t shown = recording.frames.size();
  // retrace_at counts from 1 and the frames from 0, so --at 1 picks frames[0]. fade_in_end's
  // result already serves as an index and is not shifted.
  const std::size_t index = options.at ? retrace_at(*options.at) - 1 : fade_in_end(recording);
  // How many frames there are is known only after the run, so this range cannot be tested while
  // the command line is parsed.
  if (index >= shown) {
    throw ToolError("the run showed " + std::to_string(shown) + " frames; --at must be 1 to " + std::to_string(shown) +
                    " (or as many seconds as that lasts)");
  }
  const PictureRequest& request = options.picture;
  const std::uint64_t bytes = write_frame_picture(request.out, *recording.frames[index], request.picture.layout(),
                                                  request.overwrite, request.picture_format());
  char details[64];
  // The index goes back to counting from 1, to match what --at takes.
  std::snprintf(details, sizeof details, "retrace %zu of %zu (%.2f s)", index + 1, shown, seconds_at(index + 1));
  request.reports.wrote(request.written_name(), bytes, details);
}

}  // namespace

void add_screenshot_command(CLI::App& app) {
  // The callback's copy of this pointer keeps the options alive after this function has returned,
  // when the parser writes to them.
  auto options = std::make_shared<ScreenshotOptions>();
  CLI::App* screenshot =
      app.add_subcommand("screenshot", "Save the frame that one retrace showed as a PNG or lossless WebP");
  screenshot
      ->add_option("--at", options->at,
                   "Retrace number, as in the trace (1 is the first), or seconds in (1.5s); default: the end of the "
                   "fade-in, as preview shows it")
      ->type_name("T")
      ->check(parsed_by([](const std::string& text) { retrace_at(text); }));
  options->picture.outputs = PictureOutputs::FilesOrStandardOutput;
  add_picture_request_options(*screenshot, options->picture, true);
  screenshot->callback([options] { run_screenshot(*options); });
}

}  // namespace relief::tool
