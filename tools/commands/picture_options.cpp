// Registering the shared options, and the picture commands' first steps.
#include "tools/commands/picture_options.h"

#include "tools/cli/command_line.h"
#include "tools/cli/overwrite_option.h"
#include "tools/record/frame_png.h"

namespace relief::tool {

void add_picture_options(CLI::App& command, PictureOptions& picture) {
  command.add_option("--scale", picture.scale, "Whole-number scale, 1 to 8")
      ->type_name("N")
      ->check(whole_number(1, kLargestScale));
  command.add_flag("--no-aspect", picture.no_aspect,
                   "Square pixels (320 x 200 per scale step) instead of the screen's 4:3 shape");
}

void add_output_force_option(CLI::App& command, Overwrite& overwrite) {
  add_force_option(command, overwrite, "Replace the output if it exists (without, an existing output is refused)");
}

void add_picture_request_options(CLI::App& command, PictureRequest& request, bool with_machine) {
  const char* help =
      request.names == PictureNames::Png ? "PNG file to write" : "PNG or WebP file to write (.png, .webp)";
  command.add_option("--out", request.out, help)->type_name("FILE")->required();
  add_run_options(command, request.run, with_machine);
  add_picture_options(command, request.picture);
  add_output_force_option(command, request.overwrite);
}

Recording record_for_picture(const PictureRequest& request) {
  if (request.names == PictureNames::Png) {
    require_png_name(request.out);
  } else {
    require_picture_name(request.out);
  }
  refuse_existing_output(request.out, request.overwrite);
  return record_intro(request.run);
}

}  // namespace relief::tool
