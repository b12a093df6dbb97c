// relief-sample-logo --out-dir DIR [--force]: draws the sample's source
// picture, "sample-source.png", and converts it into "logo.bin" and
// "logo.pal" as relief-tool convert does (assets/ holds the committed three).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "tools/sample_logo.h"
#include "tools/tool_support.h"

// Reads the output folder and the force flag, writes the sample files and then names them on
// standard output. It returns 0 on success, the parser's own code for a command line that ends
// early, and 1 for other errors.
int main(int argc, char** argv) {
  CLI::App app{"Writes Relief's sample-source.png, logo.bin and logo.pal"};
  std::string out_dir = ".";
  bool force = false;
  try {
    app.add_option("--out-dir", out_dir, "Folder to write to")->capture_default_str();
    app.add_flag("--force", force, "Replace existing files");
    app.parse(argc, argv);
    using namespace relief::tool;
    write_sample_logo(out_dir, force);
    const std::filesystem::path source = std::filesystem::path(out_dir) / kSampleSourceName;
    std::printf("wrote %s, and from it, as relief-tool convert %s --out-dir %s --fit stretch --ramp '%s' does,\n",
                source.c_str(), source.c_str(), out_dir.c_str(), std::string(kSampleLogoRamp).c_str());
    std::printf("wrote %s/logo.bin and %s/logo.pal\n", out_dir.c_str(), out_dir.c_str());
  } catch (const CLI::ParseError& error) {
    // A request for help arrives here as well; exit prints the text and gives the matching code.
    return app.exit(error);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "relief-sample-logo: %s\n", error.what());
    return 1;
  }
  // Output is buffered, so a full disk or a closed pipe may show up only at the flush.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "relief-sample-logo: cannot write to standard output\n");
    return 1;
  }
  return 0;
}
