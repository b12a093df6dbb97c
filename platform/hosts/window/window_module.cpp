// The window module's entry: run_in_window under a name that dlsym finds.
#include "platform/hosts/window/window_module.h"

extern "C" __attribute__((visibility("default"))) int relief_run_in_window(const relief::PcProgram& program,
                                                                           const relief::PcConfig& config,
                                                                           const relief::WindowOptions& options) {
  return relief::run_in_window(program, config, options);
}
