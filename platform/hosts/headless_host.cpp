// The null host.
#include "platform/hosts/headless_host.h"

namespace relief {

namespace {

// Runs a program with no real clock, so run_on_host takes its VirtualClock branch and paces no
// retrace. Frames go straight to the caller's sink; the console and sink are held by reference and
// pointer, so both must outlive the run.
class HeadlessHost final : public Host {
 public:
  HeadlessHost(Console& console, FrameSink* sink) : console_(console), sink_(sink) {}

  RealClock* real_clock() override { return nullptr; }
  bool stop_requested() override { return false; }
  void write_console(std::string_view text) override { console_.write_text(text); }
  bool has_keyboard() override { return console_.is_interactive(); }
  void wait_for_key() override { console_.wait_for_key(); }
  // The due time is dropped: without a paced clock it is 0.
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
