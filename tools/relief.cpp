// relief: the intro itself, in a window. Arguments are ignored; "logo.pal" and
// "logo.bin" come from the current directory; a good run prints nothing.
#include <cstdio>
#include <exception>

#include "intro/phases.h"
#include "platform/hosts/window/window_host.h"

int main() {
  try {
    relief::PcConfig config;
    config.creates_missing_files = true;
    return relief::run_in_window(
        [](relief::RunTimeServices& run_time, relief::PortIo& ports) { relief::runIntro(run_time, ports); }, config,
        relief::WindowOptions{});
  } catch (const std::exception& error) {
    std::fprintf(stderr, "relief: %s\n", error.what());
    return 1;
  }
}
