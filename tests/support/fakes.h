// Stand-ins for the platform where a test exercises a procedure that never
// reaches it, or counts what reaches it.
#pragma once

#include "platform/interfaces/forwarding_run_time.h"
#include "platform/interfaces/port_io.h"
#include "platform/interfaces/run_time_services.h"
#include "platform/vga/vga_adapter.h"

namespace relief::test {

class NoRunTime final : public RunTimeServices {
 public:
  Segment allocateArray(CodeAddress, std::int16_t, std::int16_t, std::int16_t) override { return 0; }
  void setScreenMode(CodeAddress, std::int16_t) override {}
  void clearScreen(CodeAddress) override {}
  void setTextSize(CodeAddress, std::int16_t, std::int16_t) override {}
  void openBinaryFile(CodeAddress, std::string_view, std::int16_t) override {}
  void getFromFile(CodeAddress, std::int16_t, std::string&) override {}
  std::int16_t firstCharCode(CodeAddress, const std::string&) override { return 0; }
  void closeFile(CodeAddress, std::int16_t) override {}
  void setByteAccessBase(Segment) override {}
  std::uint8_t peekByte(std::uint16_t) override { return 0; }
  void pokeByte(std::uint16_t, std::uint8_t) override {}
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

// Passes every service on to the real run-time, counting the byte stores.
class CountingRunTime final : public ForwardingRunTime {
 public:
  using ForwardingRunTime::ForwardingRunTime;
  void setByteAccessBase(Segment base) override {
    base_ = base;
    ForwardingRunTime::setByteAccessBase(base);
  }
  void pokeByte(std::uint16_t offset, std::uint8_t value) override {
    if (base_ >= kVideoSegment) ++video_stores;
    ForwardingRunTime::pokeByte(offset, value);
  }

  long video_stores = 0;

 private:
  Segment base_ = 0;
};

}  // namespace relief::test
