// The page host: a program on an emulated PC whose current directory is the
// page's files in memory, either in virtual time (the trace, lines only) or
// paced to performance.now() with every retrace start drawn on the canvas.
#pragma once

#include "platform/emulated_pc.h"
#include "platform/hosts/browser/page_console.h"
#include "platform/hosts/browser/run_control.h"

namespace relief {

// What the page keeps from one run to the next.
struct PageState {
  MemoryFolder files;
  RunControl control;
  PageKeys keys;
};

// The headless run: every retrace start's line goes to the page. Returns the exit code.
int trace_in_page(const RunTime::Program& program, PcConfig config, PageState& page);

// The real-time run, until it ends or the page stops it (0 then). Returns
// the exit code. The run gets a copy of the page's files: a palette it
// creates empty is not kept for the next.
int play_in_page(const RunTime::Program& program, PcConfig config, PageState& page);

}  // namespace relief
