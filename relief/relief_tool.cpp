// relief-tool: everything around the intro (trace, play, record, convert, preview, web).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "tools/cli/command_line.h"
#include "tools/cli/completion.h"
#include "tools/cli/help_format.h"
#include "tools/commands/convert_command.h"
#include "tools/commands/info_command.h"
#include "tools/commands/link_command.h"
#include "tools/commands/machines_command.h"
#include "tools/commands/play_command.h"
#include "tools/commands/preview_command.h"
#include "tools/commands/record_command.h"
#include "tools/commands/screenshot_command.h"
#include "tools/commands/storyboard_command.h"
#include "tools/commands/trace_command.h"
#include "tools/commands/web_command.h"

namespace {

// One or two commands that show a command at work, under its --help.
constexpr std::pair<const char*, const char*> kExamples[] = {
    {"trace", "  relief-tool trace --dir assets > intro.trace\n  relief-tool trace --dir mylogo --machine 486dx33"},
    {"play", "  relief-tool play --dir assets\n  relief-tool play --dir mylogo --terminal=symbols"},
    {"record",
     "  relief-tool record --dir assets --out intro.webp\n"
     "  relief-tool record --dir assets --out intro.mp4 --scale 4 --fps 60"},
    {"screenshot", "  relief-tool screenshot --dir assets --at 60 --out frame-60.png"},
    {"storyboard", "  relief-tool storyboard --dir assets --out storyboard.png"},
    {"convert",
     "  relief-tool convert picture.png --out-dir mylogo\n"
     "  relief-tool convert photo.jpg --out-dir mylogo --fit cover --relief soft"},
    {"preview", "  relief-tool preview --dir mylogo --out preview.png"},
    {"info", "  relief-tool info --dir mylogo"},
    {"web", "  relief-tool web --dir mylogo --out mysite\n  relief-tool web --dir mylogo --out intro.html --kiosk"},
    {"link",
     "  relief-tool link --dir mylogo --base https://example.org/relief/\n"
     "  relief-tool link --dir assets --base http://localhost:8000/"},
    {"machines", "  relief-tool machines\n  relief-tool play --dir assets --machine 386sx16"},
    {"completion",
     "  relief-tool completion bash > ~/.local/share/bash-completion/completions/relief-tool\n"
     "  relief-tool completion fish > ~/.config/fish/completions/relief-tool.fish"},
};

// Gives each command named in kExamples a footer with its examples, which CLI11 prints at the end
// of that command's help.
void add_examples(CLI::App& app) {
  for (const auto& [command, examples] : kExamples) {
    // get_subcommand throws when no command has this name. A command renamed or removed without
    // its kExamples entry therefore makes every run end in main's handler with exit code 1,
    // whatever the arguments.
    app.get_subcommand(command)->footer(std::string("Examples:\n") + examples);
  }
}

// Where the installed sample and gallery are: share/relief beside the
// installed relief-tool's bin/; run from a build, the source tree's assets/.
std::string where_the_samples_are() {
  // With an error_code the filesystem calls below report failure instead of throwing, so a system
  // without /proc/self/exe still gets a help text.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // If RELIEF_SAMPLES_DIR were "../share/relief", a program at /usr/bin/relief-tool would give
  // /usr/bin/../share/relief, which weakly_canonical below shortens to /usr/share/relief.
  const std::filesystem::path installed = program.parent_path() / RELIEF_SAMPLES_DIR;
  // error is tested first because is_regular_file overwrites it. After a failed read_symlink,
  // program is empty and installed would be relative to the current directory, so a logo.bin found
  // there must not count.
  if (!error && std::filesystem::is_regular_file(installed / "logo.bin", error)) {
    const std::string folder = std::filesystem::weakly_canonical(installed, error).string();
    return "Samples: the sample logo in " + folder + ", the gallery in " + folder +
           "/samples/NAME (relief-tool play --dir " + folder + ").";
  }
  // Reached when the link cannot be read or no logo.bin lies in that folder. The text then names
  // both usual places without an absolute path.
  return "Samples: assets/ and assets/samples/NAME in the source tree; installed, share/relief beside bin/.";
}

}  // namespace

int main(int argc, char** argv) {
  // The explicit second argument fixes the name shown in help and usage, however the program was
  // called.
  CLI::App app{"Relief: the bump-lit logo intro for VGA mode 13, and the tools around it", "relief-tool"};
  // Declared outside the try block because run_command_line needs it after setup. It starts as
  // success and is handed to trace, play and info as well.
  int exit_code = 0;
  // Setting the commands up can fail too (out of memory): it is a failure with a message like any other.
  try {
    // Set first: each command takes the formatter its parent has.
    app.formatter(std::make_shared<relief::tool::WrappedHelp>(relief::tool::help_width()));
    // Exactly one command per run: a line that names none, or a second one, does not parse.
    app.require_subcommand(1);
    // The two strings are joined at compile time, so RELIEF_VERSION has to be defined as a string
    // literal.
    app.set_version_flag("--version", "relief-tool " RELIEF_VERSION);
    relief::tool::add_trace_command(app, exit_code);
    relief::tool::add_play_command(app, exit_code);
    relief::tool::add_record_command(app);
    relief::tool::add_screenshot_command(app);
    relief::tool::add_storyboard_command(app);
    relief::tool::add_convert_command(app);
    relief::tool::add_preview_command(app);
    relief::tool::add_info_command(app, exit_code);
    relief::tool::add_web_command(app);
    relief::tool::add_link_command(app);
    relief::tool::add_machines_command(app);
    relief::tool::add_completion_command(app);
    // After the commands, which would otherwise inherit it.
    app.footer("Run 'relief-tool COMMAND --help' (or 'relief-tool help COMMAND') for a command's options.\n" +
               where_the_samples_are() +
               "\nExit codes: 0 success, 1 failure (with a message), 2 usage error, 128 + N after signal N (130 after "
               "Ctrl-C), 255 the intro's own error report.");
    // Has to follow all the add_ calls, since it looks up each command by name.
    add_examples(app);
  } catch (const std::exception& error) {
    // Covers setup alone. It prints to standard error, so standard output stays empty for whoever
    // reads a trace or a completion script from it.
    std::fprintf(stderr, "relief-tool: %s\n", error.what());
    return 1;
  }
  // Stands outside the try block: errors from parsing and from the commands themselves are left to
  // run_command_line, whose result becomes the process's exit code.
  return relief::tool::run_command_line(app, argc, argv, exit_code);
}
