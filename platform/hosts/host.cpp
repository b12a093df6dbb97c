// The one entry point: an emulated PC on emulated time, paced to the host's
// real clock when it has one.
#include "platform/hosts/host.h"

#include <memory>

#include "platform/clock/paced_clock.h"
#include "platform/emulated_pc.h"

namespace relief {

namespace {

// Each retrace start waits for its moment on the real clock, if any, before
// the host sees it.
class PacedFrames final : public FrameSink {
 public:
  PacedFrames(Host& host, PacedClock* clock) : host_(host), clock_(clock) {}
  void on_retrace_start(const FrameView& frame) override {
    host_.show_retrace(frame, clock_ != nullptr ? clock_->pace(frame.time) : 0);
  }
  void on_screen_drawn(const FrameView& frame) override { host_.show_drawn(frame); }

 private:
  Host& host_;
  PacedClock* clock_;
};

int run(Host& host, EmulatedClock& clock, PacedClock* paced, const PcConfig& config, const PcProgram& program) {
  PacedFrames frames(host, paced);
  // The PC holds the whole address space: on the heap, not a thread's stack.
  const auto pc = std::make_unique<EmulatedPc>(clock, config, host.console());
  pc->adapter().set_frame_sink(&frames);
  return pc->run(program);
}

}  // namespace

int run_on_host(Host& host, const PcConfig& config, const PcProgram& program) {
  if (RealClock* real = host.real_clock()) {
    PacedClock clock(*real, kPowerOnTime, [&host] { return host.stop_requested(); });
    return run(host, clock, &clock, config, program);
  }
  VirtualClock clock(kPowerOnTime);
  return run(host, clock, nullptr, config, program);
}

}  // namespace relief
