// relief-tool storyboard --out FILE.png [--dir DIR] [--scale N] [--no-aspect]: fourteen
// labelled moments of the intro on one sheet, as the infinitely fast machine
// shows them.
#include "tools/commands/storyboard_command.h"

#include <memory>
#include <string>

#include "tools/base/tool_errors.h"
#include "tools/commands/picture_options.h"
#include "tools/image/png_writer.h"
#include "tools/output/atomic_file.h"
#include "tools/record/frame_png.h"
#include "tools/record/storyboard.h"
#include "tools/record/webp_writer.h"

namespace relief::tool {

namespace {

void run_storyboard(const PictureRequest& request) {
  StopSignals stop;
  const FrameLayout layout = request.picture.layout();
  // The sheet is finished in memory before the output file is opened, so a recording that fails
  // leaves an existing file untouched.
  const std::vector<std::uint8_t> sheet = compose_storyboard(record_for_picture(request), layout);
  AtomicFile file(request.out, request.overwrite);
  // Only .webp selects WebP here; every other extension falls through to PNG.
  if (lowercase_extension(request.out) == ".webp") {
    file.write(encode_lossless_webp(storyboard_size(layout), sheet));
  } else {
    // The PNG writer opens its file by name, so it is handed the temporary's path rather than the
    // final one.
    file.write_by_name(
        [&](const std::filesystem::path& temporary) { write_rgb_png(temporary, storyboard_size(layout), sheet); });
  }
  // Last chance to give up: a stop that arrived during encoding throws here, before the commit
  // puts the sheet in place.
  throw_if_stopped(stop);
  file.commit();
  const ImageSize size = storyboard_size(layout);
  // Asked for after the commit, because the size is read from the file under its final name.
  request.reports.wrote(
      request.out, file_size_of(request.out),
      "7 sweep frames and 7 fade steps, " + std::to_string(size.width) + " x " + std::to_string(size.height));
}

}  // namespace

void add_storyboard_command(CLI::App& app) {
  auto request = std::make_shared<PictureRequest>();
  CLI::App* storyboard = app.add_subcommand(
      "storyboard", "Save a contact sheet of 7 sweep frames and 7 fade steps, labelled, as a PNG or lossless WebP");
  add_picture_request_options(*storyboard, *request, false);
  storyboard->callback([request] { run_storyboard(*request); });
}

}  // namespace relief::tool
