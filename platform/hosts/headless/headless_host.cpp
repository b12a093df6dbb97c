// The null host with a console and a frame sink of the caller's.
#include "platform/hosts/headless/headless_host.h"

namespace relief {

namespace {

class HeadlessHost final : public Host {
 public:
  HeadlessHost(Console& console, FrameSink* sink) : console_(console), sink_(sink) {}

  Console& console() override { return console_; }
  void show_retrace(const FrameView& frame, std::int64_t) override {
    if (sink_ != nullptr) sink_->on_retrace_start(frame);
  }
  void show_drawn(const FrameView& frame) override {
    if (sink_ != nullptr) sink_->on_screen_drawn(frame);
  }

 private:
  Console& console_;
  FrameSink* sink_;
};

}  // namespace

int run_headless(const PcProgram& program, const PcConfig& config, Console& console, FrameSink* sink) {
  HeadlessHost host(console, sink);
  return run_on_host(host, config, program);
}

}  // namespace relief
