// The tests' emulated PC.
#include "tests/support/test_pc.h"

#include "platform/dos/memory_image.h"

namespace relief::test {

// Builds memory-image files and an emulated PC whose disk is the test's own temporary folder.
// Programs, the whole intro among them, go through pc->run, while the recorder and the console
// collect what they show.
std::vector<std::uint8_t> memory_image(const std::vector<std::uint8_t>& data, std::uint16_t length,
                                       std::uint8_t marker) {
  // Saved from 1234:5678, which the intro's load must ignore.
  const auto header = encode_memory_image_header({0x1234, 0x5678, length}, marker);
  // The header's length is the caller's and need not match data, so a file can announce 64,000
  // bytes and hold 100.
  std::vector<std::uint8_t> file(header.begin(), header.end());
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

std::vector<std::uint8_t> memory_image(const std::vector<std::uint8_t>& data) {
  // The length field has 16 bits, so data may hold at most 65,535 bytes.
  return memory_image(data, static_cast<std::uint16_t>(data.size()));
}

TestPc::TestPc(PcConfig config) : directory_(open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  // Replaces any directory_fd the caller's config carried.
  config.directory_fd = directory_.get();
  pc = std::make_unique<EmulatedPc>(clock, config, console);
  pc->adapter().set_frame_sink(&recorder);
}

int TestPc::run(const RunTime::Program& program) { return pc->run(program); }

int TestPc::run_intro(IntroOptions options) {
  return run([options](RunTimeServices& run_time, PortIo& ports) { runIntro(run_time, ports, options); });
}

}  // namespace relief::test
