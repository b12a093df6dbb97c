// relief-tool preview [--dir DIR] --out FILE [--format F] [--scale N] [--no-aspect]
// [--force] [-q]: runs the intro on the logo and saves the frame of fade step
// 193, the last of the fade-in, just before the wash to white, as PNG or
// lossless WebP. The picture and colours are exactly what the intro's loader
// and fade made of the two files, odd ones included.
#include "tools/commands/preview_command.h"

#include <memory>
#include <string>

#include "tools/base/tool_errors.h"
#include "tools/commands/picture_options.h"
#include "tools/record/frame_png.h"

namespace relief::tool {

namespace {

void run_preview(const PictureRequest& request) {
  StopSignals stop;
  const Recording recording = record_for_picture(request);
  const std::size_t hold = fade_in_end(recording);
  const std::uint64_t bytes = write_frame_picture(request.out, *recording.frames[hold], request.picture.layout(),
                                                  request.overwrite, request.picture_format());
  request.reports.wrote(request.written_name(), bytes,
                        "the end of the fade-in (retrace " + std::to_string(hold + 1) + ")");
}

}  // namespace

void add_preview_command(CLI::App& app) {
  auto request = std::make_shared<PictureRequest>();
  CLI::App* preview = app.add_subcommand(
      "preview", "Save a PNG or lossless WebP of the logo as the intro shows it at the end of the fade-in");
  request->outputs = PictureOutputs::FilesOrStandardOutput;
  add_picture_request_options(*preview, *request, false);
  preview->callback([request] { run_preview(*request); });
}

}  // namespace relief::tool
