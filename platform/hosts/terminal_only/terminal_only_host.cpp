// The terminal-only host: the steady clock and the terminal's console.
#include "platform/hosts/terminal_only/terminal_only_host.h"

#include "platform/clock/steady_real_clock.h"
#include "platform/dos/terminal_console.h"

namespace relief {

namespace {

class TerminalOnlyHost final : public Host {
 public:
  RealClock* real_clock() override { return &real_clock_; }
  Console& console() override { return terminal_; }

 private:
  SteadyRealClock real_clock_;
  TerminalConsole terminal_;
};

}  // namespace

int run_on_terminal_only(const PcProgram& program, PcConfig config) {
  config.has_graphics_mode = false;
  TerminalOnlyHost host;
  return run_on_host(host, config, program);
}

}  // namespace relief
