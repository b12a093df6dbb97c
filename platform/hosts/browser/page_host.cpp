// One emulated PC per run, wired to the page's clock, console, canvas and stop.
#include "platform/hosts/browser/page_host.h"

#include "platform/hosts/browser/canvas_frames.h"
#include "platform/hosts/browser/page_clock.h"
#include "platform/hosts/headless_host.h"

namespace relief {

int trace_in_page(const RunTime::Program& program, PcConfig config, PageState& page) {
  MemoryFolder files = page.files;
  config.memory_folder = &files;
  PageConsole console;
  CanvasFrames lines;
  return run_headless(program, config, console, &lines);
}

int play_in_page(const RunTime::Program& program, PcConfig config, PageState& page) {
  MemoryFolder files = page.files;
  config.memory_folder = &files;
  page.control.clear_stop();
  PageClock real;
  PacedClock clock(real, page.control, VgaAdapter::kPowerOnTime);
  CanvasFrames canvas(&clock);
  PageConsole console(canvas, page.keys, real, page.control);
  EmulatedPc pc(clock, config, console);
  console.draw_on(pc.adapter());
  pc.adapter().set_frame_sink(&canvas);
  return pc.run(program);
}

}  // namespace relief
