// The page host: a program on the one emulated PC, its current directory the
// page's files in memory, either in virtual time (the trace, lines only) or
// paced to performance.now() with every retrace start drawn on the canvas,
// the error report drawn there by the PC's own teletype and its key wait
// ended by a key or a click on the page.
#pragma once

#include <cstdint>

#include "platform/emulated_pc.h"
#include "platform/hosts/browser/run_control.h"
#include "platform/hosts/host.h"

namespace relief {

// Keys and clicks on the page, counted as they come.
class PageKeys {
 public:
  void press() { ++presses_; }
  std::uint64_t presses() const { return presses_; }

 private:
  std::uint64_t presses_ = 0;
};

// What the page keeps from one run to the next.
struct PageState {
  MemoryFolder files;
  RunControl control;
  PageKeys keys;
};

// The headless run: every retrace start's line goes to the page. Returns the exit code.
int trace_in_page(const PcProgram& program, PcConfig config, PageState& page);

// The real-time run, until it ends or the page stops it (0 then). Returns
// the exit code. The run gets a copy of the page's files: a palette it
// creates empty is not kept for the next.
int play_in_page(const PcProgram& program, PcConfig config, PageState& page);

}  // namespace relief
