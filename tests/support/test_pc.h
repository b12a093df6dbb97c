// An emulated PC for tests: virtual time, a folder of its own, a console that
// records what the run-time writes, and every retrace-start frame kept.
#pragma once

#include <fcntl.h>

#include <memory>
#include <string>
#include <vector>

#include "intro/phases.h"
#include "platform/dos/memory_image.h"
#include "platform/emulated_pc.h"
#include "tests/support/temp_dir.h"

namespace relief::test {

class RecordingConsole final : public Console {
 public:
  void write_text(std::string_view text) override { output += text; }
  bool is_interactive() override { return interactive; }
  void wait_for_key() override { ++key_waits; }

  std::string output;
  bool interactive = false;
  int key_waits = 0;
};

struct RecordedFrame {
  std::uint64_t number;
  VideoMode mode;
  std::vector<std::uint8_t> screen;
  DacLevels dac;
};

class FrameRecorder final : public FrameSink {
 public:
  void on_retrace_start(const FrameView& frame) override {
    frames.push_back({frame.retrace_number, frame.mode, {frame.screen.begin(), frame.screen.end()}, {}});
    std::copy(frame.dac.begin(), frame.dac.end(), frames.back().dac.begin());
  }
  std::vector<RecordedFrame> frames;
};

// 320 x 200 pixels as "logo.bin" wants them, with a header for `length` bytes.
std::vector<std::uint8_t> memory_image(const std::vector<std::uint8_t>& data, std::uint16_t length,
                                       std::uint8_t marker = kMemoryImageMarker);
std::vector<std::uint8_t> memory_image(const std::vector<std::uint8_t>& data);

class TestPc {
 public:
  // By default the intro's own PC, which creates a missing "logo.pal".
  explicit TestPc(PcConfig config = {.creates_missing_files = true});

  int run(const RunTime::Program& program);
  // The whole intro.
  int run_intro(IntroOptions options = {});

  TempDir folder;
  RecordingConsole console;
  FrameRecorder recorder;
  VirtualClock clock{kPowerOnTime};
  std::unique_ptr<EmulatedPc> pc;

 private:
  FileDescriptor directory_;
};

}  // namespace relief::test
