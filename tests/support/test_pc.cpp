// The tests' emulated PC.
#include "tests/support/test_pc.h"

namespace relief::test {

std::vector<std::uint8_t> memory_image(const std::vector<std::uint8_t>& data, std::uint16_t length,
                                       std::uint8_t marker) {
  // Saved from 1234:5678, which the intro's load must ignore.
  std::vector<std::uint8_t> file(7 + data.size());
  const std::uint8_t header[7] = {marker, 0x34, 0x12, 0x78, 0x56, static_cast<std::uint8_t>(length & 0xFF),
                                  static_cast<std::uint8_t>(length >> 8)};
  std::copy(std::begin(header), std::end(header), file.begin());
  std::copy(data.begin(), data.end(), file.begin() + 7);
  return file;
}

std::vector<std::uint8_t> memory_image(const std::vector<std::uint8_t>& data) {
  return memory_image(data, static_cast<std::uint16_t>(data.size()));
}

TestPc::TestPc(PcConfig config) : directory_(open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  config.directory_fd = directory_.get();
  pc = std::make_unique<EmulatedPc>(clock, config, console);
  pc->adapter().set_frame_sink(&recorder);
}

int TestPc::run(const RunTime::Program& program) { return pc->run(program); }

int TestPc::run_intro(IntroOptions options) {
  return run([options](RunTimeServices& run_time, PortIo& ports) { runIntro(run_time, ports, options); });
}

}  // namespace relief::test
