// What a host gives the one emulated PC, and the one entry point that runs a
// program on that PC. Every part has a do-nothing default, so the base class
// is the null host: no real clock (the run happens at once, on the same
// timeline), never a stop, a console nobody watches, nothing shown. A host
// overrides only what it has. It names no platform's types.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock/real_clock.h"
#include "platform/dos/console.h"
#include "platform/interfaces/port_io.h"
#include "platform/interfaces/run_time_services.h"
#include "platform/vga/vga_adapter.h"

namespace relief {

struct PcConfig;

class Host {
 public:
  virtual ~Host() = default;

  // The real clock that the run is paced to, retrace by retrace; none for a
  // host that shows the run at once.
  virtual RealClock* real_clock() { return nullptr; }

  // Asked at every retrace start of a paced run and after every sleep and
  // key wait; true ends the run (exit code 0, its files closed).
  virtual bool stop_requested() { return false; }

  // The console the run-time's error report writes to and waits on, for the
  // whole run. The screen gets the same text from the PC's own teletype.
  virtual Console& console() { return unwatched_console_; }

  // The display at each retrace start, every one in order, none skipped.
  // When paced it comes once the real clock has reached `due_ns` (its moment
  // on that clock; 0 when not paced), or as soon after as the host catches up.
  virtual void show_retrace(const FrameView& /*frame*/, std::int64_t /*due_ns*/) {}
  // The display after the BIOS drew on it between retraces.
  virtual void show_drawn(const FrameView& /*frame*/) {}

 private:
  Console unwatched_console_;
};

// A program for the emulated PC: the intro, or a test's.
using PcProgram = std::function<void(RunTimeServices&, PortIo&)>;

// Runs `program` to its end on an emulated PC built from `config` for
// `host`; returns its exit code (0, or 255 after the error report).
int run_on_host(Host& host, const PcConfig& config, const PcProgram& program);

}  // namespace relief
