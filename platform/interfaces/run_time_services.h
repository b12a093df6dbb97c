// The run-time library services that the intro calls, and the errors they raise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/interfaces/byte_access.h"

namespace relief {

// Where a service was called from; the error report prints it as SSSS:OOOO.
struct CodeAddress {
  std::uint16_t segment;
  std::uint16_t offset;
};

// The numbered errors of the run-time library.
enum class RunTimeErrorCode : std::uint8_t {
  IllegalFunctionCall = 5,
  OutOfMemory = 7,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  BadFileName = 64,
  TooManyFiles = 67,
  PermissionDenied = 70,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

// Screen modes as the intro names them.
inline constexpr std::int16_t kGraphicsMode = 13;  // 320 x 200, 256 colours
inline constexpr std::int16_t kTextMode = 0;

// Every service may raise a numbered error; the call then never returns to
// the caller, and the run ends in the error report with exit code 255.
class RunTimeServices {
 public:
  explicit RunTimeServices(const ByteAccess& bytes) : bytes_(bytes) {}
  virtual ~RunTimeServices() = default;
  RunTimeServices(const RunTimeServices&) = delete;
  RunTimeServices& operator=(const RunTimeServices&) = delete;

  // Zero-filled far block of (upper - lower + 1) * element_size bytes; its
  // element `lower` is at offset 0 of the returned segment.
  virtual Segment allocateArray(CodeAddress from, std::int16_t lower, std::int16_t upper,
                                std::int16_t element_size) = 0;
  virtual void setScreenMode(CodeAddress from, std::int16_t mode) = 0;
  virtual void clearScreen(CodeAddress from) = 0;
  virtual void setTextSize(CodeAddress from, std::int16_t columns, std::int16_t rows) = 0;

  // Byte-level ("binary") files, numbered by the caller.
  virtual void openBinaryFile(CodeAddress from, std::string_view name, std::int16_t file_number) = 0;
  // Fills `text` with as many bytes as it holds; bytes past the end of the file read as 0.
  virtual void getFromFile(CodeAddress from, std::int16_t file_number, std::string& text) = 0;
  virtual std::int16_t firstCharCode(CodeAddress from, const std::string& text) = 0;
  virtual void closeFile(CodeAddress from, std::int16_t file_number) = 0;

  // Single-byte access relative to one base segment. Not virtual: the
  // intro's hottest loops are made of these, and a decorator that watches the
  // other services reaches the memory of the run-time it wraps as directly.
  void setByteAccessBase(Segment base) { bytes_.setByteAccessBase(base); }
  std::uint8_t peekByte(std::uint16_t offset) { return bytes_.peekByte(offset); }
  void pokeByte(std::uint16_t offset, std::uint8_t value) { bytes_.pokeByte(offset, value); }
  ByteAccess& byteAccess() { return bytes_; }

  // Loads a memory-image file; with offset_given the data goes to base:offset.
  virtual void loadMemoryImage(CodeAddress from, std::string_view name, std::uint16_t offset,
                               bool offset_given) = 0;

  // Seconds since midnight in whole hundredths.
  virtual float timerSeconds() = 0;

  // Closes files, restores the start-up display mode and ends with exit code 0.
  [[noreturn]] virtual void endProgram() = 0;

 private:
  ByteAccess bytes_;
};

}  // namespace relief
