// One run of the intro as a command is asked for it: the folder its pair is
// in, the PC it plays on and the speed rating, with the options that set
// them and the emulated PC's configuration made from them. trace, play,
// record, screenshot, storyboard and preview all start from one.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "intro/phases.h"
#include "platform/emulated_pc.h"
#include "platform/posix/file_descriptor.h"

namespace relief::tool {

struct IntroRun {
  std::string directory = ".";         // where logo.pal and logo.bin are opened
  std::string machine;                 // a machine model (see platform/machine_models.h); empty: infinitely fast
  std::optional<std::int16_t> rating;  // replaces the probe's result

  IntroOptions intro_options() const { return {rating}; }
};

// --dir: the folder of the run.
void add_directory_option(CLI::App& command, IntroRun& run);
// --dir, and with `with_machine` also --machine and --rating.
void add_run_options(CLI::App& command, IntroRun& run, bool with_machine);

// What an intro run is set up with: its folder held open (with search
// permission only, as the intro's current directory needs) for as long as
// this lives, and the configuration of the PC it plays on, with the chosen
// machine's costs.
class IntroSetup {
 public:
  // Throws ToolError when the folder cannot be opened. Says on standard error
  // what is amiss with a pair that is almost right (LOGO.BIN, a PNG named logo.bin).
  explicit IntroSetup(const IntroRun& run);

  const PcConfig& config() const { return config_; }
  const FileDescriptor& directory() const { return directory_; }
  // Creates a missing "logo.pal" as the intro itself does: for play alone,
  // since every other command leaves the folder as it was.
  void create_missing_files() { config_.creates_missing_files = true; }

 private:
  FileDescriptor directory_;
  PcConfig config_;
};

}  // namespace relief::tool
