// The null host.
#include "platform/hosts/headless_host.h"

namespace relief {

int run_headless(const RunTime::Program& program, const PcConfig& config, Console& console, FrameSink* sink) {
  VirtualClock clock(VgaAdapter::kPowerOnTime);
  EmulatedPc pc(clock, config, console);
  pc.adapter().set_frame_sink(sink);
  return pc.run(program);
}

}  // namespace relief
