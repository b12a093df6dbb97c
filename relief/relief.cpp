// relief: the intro itself, in a window. Arguments are ignored; "logo.pal" and
// "logo.bin" come from the current directory; a good run prints nothing.
#include <cstdio>
#include <exception>
#include <string>

#include "intro/phases.h"
#include "platform/hosts/window/window_host.h"

int main() {
  try {
    relief::PcConfig config;
    config.creates_missing_files = true;
    relief::WindowOptions window;
    // Hints go to standard error: standard output is the intro's, its error report included.
    window.tell_user = [](const std::string& hint) { std::fprintf(stderr, "relief: %s\n", hint.c_str()); };
    window.no_display_advice = "use 'relief-tool record'";
    return relief::run_in_window(
        [](relief::RunTimeServices& run_time, relief::PortIo& ports) { relief::runIntro(run_time, ports); }, config,
        window);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "relief: %s\n", error.what());
    return 1;
  }
}
