// Stand-ins for the platform where a test exercises a procedure that never
// reaches it, or counts what reaches it.
#pragma once

#include <vector>

#include "platform/interfaces/forwarding_run_time.h"
#include "platform/interfaces/port_io.h"
#include "platform/interfaces/run_time_services.h"
#include "platform/vga/vga_adapter.h"

namespace relief::test {

// Memory that keeps nothing but what the direct path stores.
class NoMemory : public MemoryBus {
 public:
  void write(LinearAddress, std::uint8_t) override {}
  std::vector<MemoryByte> bytes = std::vector<MemoryByte>(kAddressSpaceBytes);
};

class NoRunTime final : private NoMemory, public RunTimeServices {
 public:
  NoRunTime() : RunTimeServices(ByteAccess(*this, bytes.data(), true)) {}
  Segment allocateArray(CodeAddress, std::int16_t, std::int16_t, std::int16_t) override { return 0; }
  void setScreenMode(CodeAddress, std::int16_t) override {}
  void clearScreen(CodeAddress) override {}
  void setTextSize(CodeAddress, std::int16_t, std::int16_t) override {}
  void openBinaryFile(CodeAddress, std::string_view, std::int16_t) override {}
  void getFromFile(CodeAddress, std::int16_t, std::string&) override {}
  std::int16_t firstCharCode(CodeAddress, const std::string&) override { return 0; }
  void closeFile(CodeAddress, std::int16_t) override {}
  void loadMemoryImage(CodeAddress, std::string_view, std::uint16_t, bool) override {}
  float timerSeconds() override { return 0; }
  [[noreturn]] void endProgram() override { throw std::logic_error("endProgram"); }

};

// Passes every access on to the adapter, counting the status reads.
class CountingPorts final : public PortIo {
 public:
  explicit CountingPorts(PortIo& next) : next_(next) {}
  std::uint8_t inPort(std::uint16_t port) override {
    if (port == 0x3DA) ++status_reads;
    return next_.inPort(port);
  }
  void outPort(std::uint16_t port, std::uint8_t value) override { next_.outPort(port, value); }
  int status_reads = 0;

 private:
  PortIo& next_;
};

}  // namespace relief::test

namespace relief::test {

// Counts the stores to video memory on their way to the memory behind.
struct VideoStoreCounter : MemoryBus {
  explicit VideoStoreCounter(MemoryBus& memory) : next(memory) {}
  void write(LinearAddress address, std::uint8_t value) override {
    if (address >= kVideoWindowStart && address < kVideoWindowEnd) ++video_stores;
    next.write(address, value);
  }
  MemoryBus& next;
  long video_stores = 0;
};

// Passes every service on to the real run-time, and every video store to its
// memory through a counter.
class CountingRunTime final : private VideoStoreCounter, public ForwardingRunTime {
 public:
  explicit CountingRunTime(RunTimeServices& inner)
      : VideoStoreCounter(inner.byteAccess().bus()),
        ForwardingRunTime(inner, ByteAccess(*this, inner.byteAccess().memory(), false)) {}

  long video_stores() const { return VideoStoreCounter::video_stores; }
};

}  // namespace relief::test
