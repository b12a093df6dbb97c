// The page as the emulated PC's host: its clock, the canvas, the page's
// status line as the console, its keys and clicks, its stop.
#include "platform/hosts/browser/page_host.h"

#include <emscripten.h>

#include <optional>

#include "platform/hosts/browser/canvas_frames.h"
#include "platform/hosts/browser/page_clock.h"

// clang-format off
EM_JS(void, relief_page_text, (const char* text, int length), {
  Module.reliefText(UTF8ToString(text, length));
});
// clang-format on

namespace relief {

namespace {

constexpr double kNanosecondsPerMs = 1e6;
// A key or a click wakes the key wait at once; it looks this often all the same.
constexpr std::int64_t kKeyPollNs = 20'000'000;

// The page's status line as the console of a run. A real-time run's report
// always waits, ended by a key or click that comes after the wait began
// (those before are emptied with the keyboard buffer), or by a stop.
class PageConsole final : public Console {
 public:
  PageConsole(PageState& page, PageClock* clock) : page_(page), clock_(clock) {}

  void write_text(std::string_view text) override { relief_page_text(text.data(), static_cast<int>(text.size())); }
  // The trace has no one to press a key.
  bool is_interactive() override { return clock_ != nullptr; }
  void wait_for_key() override {
    const std::uint64_t presses_before = page_.keys.presses();
    while (page_.keys.presses() == presses_before && !page_.control.stop_requested()) {
      clock_->sleep_until(clock_->now_ns() + kKeyPollNs);
    }
  }

 private:
  PageState& page_;
  PageClock* clock_;
};

// Paced on the page's clock with pictures, or (the trace) lines only, at once.
class PageHost final : public Host {
 public:
  PageHost(PageState& page, bool paced) : page_(page), console_(page, paced ? &clock_.emplace(page.control) : nullptr) {}

  RealClock* real_clock() override { return clock_ ? &*clock_ : nullptr; }
  bool stop_requested() override { return page_.control.stop_requested(); }
  Console& console() override { return console_; }
  // The picture first: the line's CRCs would hold it back.
  void show_retrace(const FrameView& frame, std::int64_t due_ns) override {
    if (clock_) canvas_.send_picture(frame, static_cast<double>(due_ns) / kNanosecondsPerMs);
    canvas_.send_line(frame);
  }
  // Not a retrace start: no moment was due.
  void show_drawn(const FrameView& frame) override {
    if (clock_) canvas_.send_picture(frame, -1);
  }

 private:
  PageState& page_;
  std::optional<PageClock> clock_;
  PageConsole console_;
  CanvasFrames canvas_;
};

int run_in_page(const PcProgram& program, PcConfig config, PageState& page, bool paced) {
  MemoryFolder files = page.files;
  config.memory_folder = &files;
  PageHost host(page, paced);
  return run_on_host(host, config, program);
}

}  // namespace

int trace_in_page(const PcProgram& program, PcConfig config, PageState& page) {
  return run_in_page(program, config, page, false);
}

int play_in_page(const PcProgram& program, PcConfig config, PageState& page) {
  page.control.clear_stop();
  return run_in_page(program, config, page, true);
}

}  // namespace relief
