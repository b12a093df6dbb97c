// relief-sample-logo --out-dir DIR [--force]: draws the sample's source
// picture, "sample-source.png", and converts it into "logo.bin" and
// "logo.pal" as relief-tool convert does (assets/ holds the committed three).
// relief-sample-logo --gallery DIR [--force]: the same for every sample of the
// gallery, each in DIR/NAME/ (assets/samples/ holds the committed ones).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>

#include "tools/base/tool_errors.h"
#include "tools/cli/overwrite_option.h"
#include "tools/samples/sample_gallery.h"
#include "tools/samples/sample_logo.h"

namespace {

void write_the_sample(const std::string& out_dir, relief::tool::Overwrite overwrite) {
  using namespace relief::tool;
  // Writing comes before any printing, so a failure throws straight to main's handler and no line
  // claims a file that was not written.
  write_sample_logo(out_dir, overwrite);
  const std::filesystem::path source = std::filesystem::path(out_dir) / kSampleSourceName;
  // The ramp stands in single quotes so that a shell takes it as one argument when the printed
  // command is pasted. The folder names are printed bare.
  std::printf("wrote %s, and from it, as relief-tool convert %s --out-dir %s --fit stretch --relief none --ramp '%s'",
              source.c_str(), source.c_str(), out_dir.c_str(), std::string(kSampleLogoRamp).c_str());
  std::printf(" does,\n");
  std::printf("wrote %s/logo.bin and %s/logo.pal\n", out_dir.c_str(), out_dir.c_str());
}

void write_the_gallery(const std::string& folder, relief::tool::Overwrite overwrite) {
  using namespace relief::tool;
  write_gallery(folder, overwrite);
  // The report starts once the whole gallery is written: if write_gallery throws partway, no
  // sample is listed.
  for (const GallerySample& sample : gallery_samples()) {
    // The std::string copies supply the terminating null that %s needs, and they live until printf
    // returns.
    std::printf("wrote %s/%s: %s\n", folder.c_str(), std::string(sample.name).c_str(),
                std::string(sample.description).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Writes Relief's sample-source.png, logo.bin and logo.pal, or its gallery of samples"};
  std::string out_dir = ".";
  // Stays empty unless --gallery is given. When it is given it wins, and --out-dir goes unused.
  std::optional<std::string> gallery;
  relief::tool::Overwrite overwrite = relief::tool::Overwrite::Refuse;
  try {
    app.add_option("--out-dir", out_dir, "Folder to write the sample to")->capture_default_str();
    app.add_option("--gallery", gallery, "Write every sample of the gallery, each into a folder of its own here");
    relief::tool::add_force_option(app, overwrite, "Replace existing files");
    // --help also leaves parse as a CLI::ParseError, and app.exit then prints the help and returns
    // 0.
    app.parse(argc, argv);
    if (gallery) {
      write_the_gallery(*gallery, overwrite);
    } else {
      write_the_sample(out_dir, overwrite);
    }
  } catch (const CLI::ParseError& error) {
    // This handler has to precede the std::exception one, which is a base of CLI::ParseError and
    // would otherwise take usage errors and --help as plain failures.
    return app.exit(error);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "relief-sample-logo: %s\n", error.what());
    return 1;
  }
  // Output to a file or pipe is buffered, so a full disk may show up only here. fflush reports
  // what was still pending, ferror an earlier failed write. The files themselves are already
  // written by then.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "relief-sample-logo: cannot write to standard output\n");
    return 1;
  }
  return 0;
}
