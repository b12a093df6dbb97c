// relief-sample-logo --out-dir DIR: writes the sample "logo.bin" and
// "logo.pal" (assets/ holds the committed pair).
#include <CLI/CLI.hpp>

#include <cstdio>

#include "tools/logo_files.h"
#include "tools/sample_logo.h"
#include "tools/tool_support.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes Relief's sample logo.bin and logo.pal"};
  std::string out_dir = ".";
  bool force = false;
  app.add_option("--out-dir", out_dir, "Folder to write to")->capture_default_str();
  app.add_flag("--force", force, "Replace existing files");
  CLI11_PARSE(app, argc, argv);
  try {
    using namespace relief::tool;
    const auto colours = sample_logo_colours();
    const auto levels = dac_levels_from_colours(colours);
    write_file_atomically(out_dir, "logo.bin", encode_memory_image(sample_logo_heights()), force);
    write_file_atomically(out_dir, "logo.pal", levels, force);
  } catch (const relief::tool::ToolError& error) {
    std::fprintf(stderr, "relief-sample-logo: %s\n", error.what());
    return 1;
  }
  return 0;
}
