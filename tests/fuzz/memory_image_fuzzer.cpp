// loadImage on any "logo.bin": either the run-time's "Bad file mode" report,
// or exactly the length field's bytes at the buffer's start and zeros after
// them; never a write past the buffer.
#include <cstdint>
#include <vector>

#include "intro/call_sites.h"
#include "intro/phases.h"
#include "platform/dos/error_report.h"
#include "platform/dos/memory_image.h"
#include "platform/hosts/headless/headless_host.h"
#include "platform/interfaces/image_buffer.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace relief;
  const fuzz::ScratchFolder& folder = fuzz::scratch_folder();
  // The file is replaced for each input, so nothing of the previous one remains in the shared
  // folder.
  folder.put("logo.bin", {data, size});
  PcConfig config;
  config.directory_fd = folder.fd();
  fuzz::KeptReport console;
  // Filled only when loadImage returns. A run that ends in the report leaves it empty, so it is
  // read only after the exit code has been checked.
  std::vector<std::uint8_t> buffer;
  const int exit_code = run_headless(
      [&](RunTimeServices& run_time, PortIo& ports) {
        IntroState state(run_time, ports);
        // The buffer must exist before loadImage, which gets it through the state.
        state.imageBuffer = run_time.allocateArray(call_site::kAllocateImageBuffer, 0, kImageBufferUpperBound,
                                                   kImageBufferElementSize);
        loadImage(state);
        // peekByte takes an offset from this base, so it is set before the whole buffer is read
        // back, tail included.
        run_time.setByteAccessBase(state.imageBuffer);
        for (std::size_t i = 0; i < kImageBufferBytes; ++i)
          buffer.push_back(run_time.peekByte(static_cast<std::uint16_t>(i)));
      },
      config, console);
  // The length is stored low byte first: 0x34 then 0x12 gives 0x1234, or 4660. The size is checked
  // before either byte is read.
  const std::size_t length = size >= kMemoryImageHeaderBytes ? data[5] | (data[6] << 8) : 0;
  // The header check comes first, since the unsigned subtraction would wrap on a shorter file.
  // Bytes beyond the stated length are allowed.
  const bool loads = size >= kMemoryImageHeaderBytes && data[0] == kMemoryImageMarker && length <= kImageBufferBytes &&
                     size - kMemoryImageHeaderBytes >= length;
  if (!loads) {
    fuzz::require(exit_code == 255, "a bad memory image ends in the report");
    fuzz::require(console.text() == format_error_report(54, call_site::kLoadImage), "the report is Bad file mode");
    return 0;
  }
  fuzz::require(exit_code == 0 && console.text().empty(), "a good memory image loads");
  for (std::size_t i = 0; i < kImageBufferBytes; ++i) {
    fuzz::require(buffer[i] == (i < length ? data[kMemoryImageHeaderBytes + i] : 0),
                  "the data lands at the buffer's start");
  }
  return 0;
}
