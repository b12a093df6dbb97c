// Run-time services passed through to another implementation: the base for
// decorators that watch one or two of the intro's calls and leave the rest
// alone. Byte access goes to the inner run-time's memory directly, never
// through the decorator.
#pragma once

#include "platform/interfaces/run_time_services.h"

namespace relief {

class ForwardingRunTime : public RunTimeServices {
 public:
  explicit ForwardingRunTime(RunTimeServices& inner) : RunTimeServices(inner.byteAccess()), inner_(inner) {}

  Segment allocateArray(CodeAddress from, std::int16_t lower, std::int16_t upper,
                        std::int16_t element_size) override {
    return inner_.allocateArray(from, lower, upper, element_size);
  }
  void setScreenMode(CodeAddress from, std::int16_t mode) override { inner_.setScreenMode(from, mode); }
  void clearScreen(CodeAddress from) override { inner_.clearScreen(from); }
  void setTextSize(CodeAddress from, std::int16_t columns, std::int16_t rows) override {
    inner_.setTextSize(from, columns, rows);
  }
  void openBinaryFile(CodeAddress from, std::string_view name, std::int16_t file_number) override {
    inner_.openBinaryFile(from, name, file_number);
  }
  void getFromFile(CodeAddress from, std::int16_t file_number, std::string& text) override {
    inner_.getFromFile(from, file_number, text);
  }
  std::int16_t firstCharCode(CodeAddress from, const std::string& text) override {
    return inner_.firstCharCode(from, text);
  }
  void closeFile(CodeAddress from, std::int16_t file_number) override { inner_.closeFile(from, file_number); }
  void loadMemoryImage(CodeAddress from, std::string_view name, std::uint16_t offset, bool offset_given) override {
    // The image goes to the base set through this run-time.
    inner_.setByteAccessBase(byteAccess().byteAccessBase());
    inner_.loadMemoryImage(from, name, offset, offset_given);
  }
  float timerSeconds() override { return inner_.timerSeconds(); }
  // Leaves by the inner run-time's way out; never returns.
  void endProgram() override { inner_.endProgram(); }

 protected:
  // For a decorator that routes byte access through a bus of its own.
  ForwardingRunTime(RunTimeServices& inner, const ByteAccess& bytes) : RunTimeServices(bytes), inner_(inner) {}

 private:
  RunTimeServices& inner_;
};

}  // namespace relief
