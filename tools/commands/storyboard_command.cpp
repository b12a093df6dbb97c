// relief-tool storyboard --out FILE.png [--dir DIR] [--scale N] [--no-aspect]: fourteen
// labelled moments of the intro on one sheet, as the infinitely fast machine
// shows them.
#include "tools/commands/storyboard_command.h"

#include <memory>
#include <string>

#include "tools/image/png_writer.h"
#include "tools/output/atomic_file.h"
#include "tools/cli/command_options.h"
#include "tools/record/frame_png.h"
#include "tools/record/storyboard.h"
#include "tools/cli/tool_support.h"

namespace relief::tool {

namespace {

struct StoryboardOptions {
  std::string out;
  IntroRun run;
  PictureOptions picture;
  bool force = false;
};

void run_storyboard(const StoryboardOptions& options) {
  StopSignals stop;
  require_png_name(options.out);
  if (!options.force) refuse_existing_output(options.out);
  const FrameLayout layout = options.picture.layout();
  const std::vector<std::uint8_t> sheet = compose_storyboard(record_intro(options.run), layout);
  AtomicFile file(options.out, options.force ? Overwrite::Replace : Overwrite::Refuse);
  file.write_by_name(
      [&](const std::filesystem::path& temporary) { write_rgb_png(temporary, storyboard_size(layout), sheet); });
  throw_if_stopped(stop);
  file.commit();
}

}  // namespace

void add_storyboard_command(CLI::App& app) {
  auto options = std::make_shared<StoryboardOptions>();
  CLI::App* storyboard =
      app.add_subcommand("storyboard", "Save a contact sheet of 7 sweep frames and 7 fade steps, labelled, as a PNG");
  storyboard->add_option("--out", options->out, "PNG file to write")->type_name("FILE")->required();
  add_run_options(*storyboard, options->run, false);
  add_picture_options(*storyboard, options->picture);
  add_force_option(*storyboard, options->force);
  storyboard->callback([options] { run_storyboard(*options); });
}

}  // namespace relief::tool
