// Registering the shared options, and the picture commands' first steps.
#include "tools/commands/picture_options.h"

#include "intro/timeline.h"
#include "tools/base/tool_errors.h"
#include "tools/cli/command_line.h"
#include "tools/cli/completion_hints.h"
#include "tools/cli/output_target.h"
#include "tools/cli/overwrite_option.h"
#include "tools/record/frame_png.h"

namespace relief::tool {

// Registers the options that several picture commands share and does the steps they open with. A
// command fills in a PictureRequest's outputs, registers the options on it, and in its callback
// calls record_for_picture, which checks the output before running the intro. fade_in_end then
// finds the frame to show, and picture_format and written_name say how to write and report it.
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

// --format counts only for standard output, where no file name can tell the format; without it the
// result is PNG.
PictureFormat PictureRequest::picture_format() const {
  if (is_standard_output(out)) return format.value_or("png") == "webp" ? PictureFormat::Webp : PictureFormat::Png;
  return picture_format_for(out);
}

std::string PictureRequest::written_name() const {
  if (!is_standard_output(out)) return out;
  return std::string("the ") + (picture_format() == PictureFormat::Webp ? "WebP" : "PNG") + " on standard output";
}

// request.outputs is read here, at registration, so the caller must set it before this call. The
// options refer to the request, which must therefore outlive the parsing.
void add_picture_request_options(CLI::App& command, PictureRequest& request, bool with_machine) {
  const bool streams = request.outputs == PictureOutputs::FilesOrStandardOutput;
  command
      .add_option("--out", request.out,
                  streams ? "PNG or lossless WebP file to write (.png, .webp); - for standard output"
                          : "PNG or lossless WebP file to write (.png, .webp)")
      ->type_name("FILE")
      ->required()
      ->check(completes_files({"png", "webp"}));
  if (streams) {
    command.add_option("--format", request.format, "With --out -: png (default) or webp")
        ->type_name("FORMAT")
        ->check(one_of({"png", "webp"}));
  }
  add_run_options(command, request.run, with_machine);
  add_picture_options(command, request.picture);
  add_output_force_option(command, request.overwrite);
  add_quiet_option(command, request.reports);
}

// The checks come before the run so that a bad name or an existing file is reported at once. A "-"
// counts as standard output only where the request's outputs include it; otherwise it is checked
// as a file name.
Recording record_for_picture(const PictureRequest& request) {
  if (request.format && !is_standard_output(request.out)) {
    throw UsageError("--format is for --out -; the name '" + request.out + "' says the format");
  }
  if (is_standard_output(request.out) && request.outputs == PictureOutputs::FilesOrStandardOutput) {
    refuse_terminal_output();
  } else {
    require_picture_name(request.out);
    refuse_existing_output(request.out, request.overwrite);
  }
  return record_intro(request.run);
}

std::size_t fade_in_end(const Recording& recording) {
  // The run ends on the fade's last step, whatever came before the fade.
  if (recording.frames.size() < static_cast<std::size_t>(kFadeSteps)) throw ToolError("the run ended before its fade");
  // Counts back from the last frame, which is step kFadeSteps. If the run were the fade alone,
  // step 193 would be index 192, as steps count from 1 and indexes from 0. The size check above
  // keeps this unsigned subtraction from wrapping.
  return recording.frames.size() - static_cast<std::size_t>(kFadeSteps - kLastFadeInStep) - 1;
}

}  // namespace relief::tool
