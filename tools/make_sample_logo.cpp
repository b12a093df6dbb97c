// relief-sample-logo --out-dir DIR [--force]: draws the sample's source
// picture, "sample-source.png", and converts it the way
// `relief-tool convert --fit stretch --ramp <the sample's ramp>` does into
// "logo.bin" and "logo.pal" (assets/ holds the committed three).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "tools/image/png_writer.h"
#include "tools/logo/convert_logo.h"
#include "tools/logo_files.h"
#include "tools/sample_logo.h"
#include "tools/tool_support.h"

int main(int argc, char** argv) {
  CLI::App app{"Writes Relief's sample-source.png, logo.bin and logo.pal"};
  std::string out_dir = ".";
  bool force = false;
  app.add_option("--out-dir", out_dir, "Folder to write to")->capture_default_str();
  app.add_flag("--force", force, "Replace existing files");
  CLI11_PARSE(app, argc, argv);
  try {
    using namespace relief::tool;
    const std::string names[] = {"sample-source.png", "logo.bin", "logo.pal"};
    require_folder(out_dir);
    if (!force) refuse_existing(out_dir, names);
    write_file_atomically(out_dir, names[0], encode_grey_png({320, 200}, sample_logo_heights()), force);
    ConvertOptions options;
    options.image = std::filesystem::path(out_dir) / names[0];
    options.out_dir = out_dir;
    options.ramp = std::string(kSampleLogoRamp);
    options.fit = Fit::Stretch;
    options.force = force;
    convert_logo(options);
    std::printf("wrote %s, then as relief-tool convert %s --out-dir %s --fit stretch --ramp '%s':\n",
                options.image.c_str(), options.image.c_str(), out_dir.c_str(), std::string(kSampleLogoRamp).c_str());
    std::printf("wrote %s and %s\n", (options.out_dir / names[1]).c_str(), (options.out_dir / names[2]).c_str());
  } catch (const relief::tool::ToolError& error) {
    std::fprintf(stderr, "relief-sample-logo: %s\n", error.what());
    return 1;
  }
  return 0;
}
