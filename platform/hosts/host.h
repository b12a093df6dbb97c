// What a host gives the one emulated PC (a clock to pace on, console output
// and a key source, a frame sink, a way to stop), and the one entry point
// that runs a program on that PC. Headless, window and browser hosts all
// implement this and nothing else; it names no platform's types.
#pragma once

#include <functional>
#include <string_view>

#include "platform/clock/real_clock.h"
#include "platform/interfaces/port_io.h"
#include "platform/interfaces/run_time_services.h"
#include "platform/vga/vga_adapter.h"

namespace relief {

struct PcConfig;

class Host {
 public:
  virtual ~Host() = default;

  // Clock: the real clock that the run is paced to, retrace by retrace; none
  // for a host that shows the run at once (its timeline is the same).
  virtual RealClock* real_clock() = 0;

  // Stop: asked at every retrace start of a paced run and after every sleep
  // and key wait; true ends the run (exit code 0, its files closed).
  virtual bool stop_requested() = 0;

  // Console output: the run-time's error report, as standard output gets it.
  // The screen gets the same text from the PC's own BIOS teletype.
  virtual void write_console(std::string_view text) = 0;
  // Key source: whether standard input and output are both the console, so
  // that the report waits for a key;
  virtual bool has_keyboard() = 0;
  // and that wait: empties the keyboard buffer, takes one key without echo,
  // empties it again. Returns early once the host wants the run to stop.
  virtual void wait_for_key() = 0;

  // Frame sink: the display at each retrace start, every one in order, none
  // skipped. When paced it comes once the real clock has reached `due_ns`
  // (its moment on that clock; 0 when not paced), or as soon after as the
  // host catches up.
  virtual void show_retrace(const FrameView& frame, std::int64_t due_ns) = 0;
  // The display after the BIOS drew on it between retraces.
  virtual void show_drawn(const FrameView& frame) = 0;
};

// A program for the emulated PC: the intro, or a test's.
using PcProgram = std::function<void(RunTimeServices&, PortIo&)>;

// Runs `program` to its end on an emulated PC built from `config` for
// `host`; returns its exit code (0, or 255 after the error report).
int run_on_host(Host& host, const PcConfig& config, const PcProgram& program);

}  // namespace relief
