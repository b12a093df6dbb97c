// The page's console: the error report drawn on the canvas by the teletype
// and handed to the page as text, and a key wait that a key or a click on
// the page ends. The page is always the console, so the report always waits.
#pragma once

#include <cstdint>

#include "platform/dos/console.h"
#include "platform/hosts/browser/canvas_frames.h"
#include "platform/hosts/browser/paced_clock.h"
#include "platform/hosts/browser/run_control.h"
#include "platform/text/teletype.h"

namespace relief {

// Keys and clicks on the page, counted as they come.
class PageKeys {
 public:
  void press() { ++presses_; }
  std::uint64_t presses() const { return presses_; }

 private:
  std::uint64_t presses_ = 0;
};

class PageConsole final : public Console {
 public:
  // The virtual-time trace's console: text only, and no one to press a key.
  PageConsole() = default;
  PageConsole(CanvasFrames& canvas, PageKeys& keys, RealClock& real, const RunControl& control)
      : canvas_(&canvas), keys_(&keys), real_(&real), control_(&control) {}

  // The adapter whose screen the text is drawn on; set once the PC is built.
  void draw_on(VgaAdapter& adapter) { adapter_ = &adapter; }

  void write_text(std::string_view text) override;
  bool is_interactive() override { return keys_ != nullptr; }
  // Ends at a key or click that comes after the wait began, or at a stop.
  void wait_for_key() override;

 private:
  CanvasFrames* canvas_ = nullptr;
  PageKeys* keys_ = nullptr;
  RealClock* real_ = nullptr;
  const RunControl* control_ = nullptr;
  VgaAdapter* adapter_ = nullptr;
  Teletype teletype_;
};

}  // namespace relief
