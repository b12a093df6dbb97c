// The run-time services, start-up and the two ways a run ends.
#include "platform/dos/run_time.h"

#include <cmath>
#include <vector>

#include "platform/dos/error_report.h"
#include "platform/dos/logo_pair.h"
#include "platform/dos/memory_image.h"

namespace relief {

namespace {

constexpr EmulatedTime kTicksPerHundredth = kTicksPerSecond / 100;
constexpr std::int64_t kHundredthsPerDay = 24LL * 60 * 60 * 100;

// How a raised error leaves the program's code for the report.
struct RaisedError {
  int number;
  CodeAddress where;
};

// How endProgram leaves the program's code.
struct ProgramEnded {};

[[noreturn]] void raise(RunTimeErrorCode code, CodeAddress where) {
  throw RaisedError{static_cast<int>(code), where};
}

}  // namespace

TimeOfDay::TimeOfDay(const EmulatedClock& clock, double seconds_at_zero)
    : clock_(clock), ticks_at_zero_(std::llround(seconds_at_zero * static_cast<double>(kTicksPerSecond))) {}

std::int64_t TimeOfDay::hundredths() const {
  const EmulatedTime ticks = clock_.now() + ticks_at_zero_;
  const std::int64_t hundredths = ticks / kTicksPerHundredth - (ticks % kTicksPerHundredth < 0 ? 1 : 0);
  return ((hundredths % kHundredthsPerDay) + kHundredthsPerDay) % kHundredthsPerDay;
}

RunTime::RunTime(VgaAdapter& adapter, RealModeMemory& memory, DosFiles& files, Console& console,
                 const TimeOfDay& time_of_day, BiosTeletype& teletype)
    : RunTimeServices(memory.byte_access()),
      adapter_(adapter),
      memory_(memory),
      files_(files),
      console_(console),
      time_of_day_(time_of_day),
      teletype_(teletype),
      start_up_mode_(adapter.mode()) {}

int RunTime::run(const Program& program) {
  try {
    program(*this, adapter_);
    endProgram();
  } catch (const ProgramEnded&) {
    return 0;
  } catch (const RaisedError& error) {
    return report_error(error.number, error.where);
  } catch (const HostStopped&) {
    // The host has ended the run: its display is gone, so only the files are
    // left to put in order.
    files_.close_all();
    return 0;
  }
}

// Standard output and the screen, as DOS's console output reaches both.
void RunTime::report(std::string_view text) {
  console_.write_text(text);
  teletype_.write(text);
}

int RunTime::report_error(int error_number, CodeAddress where) {
  report(format_error_report(error_number, where));
  files_.close_all();
  if (console_.is_interactive()) {
    report("\r\n");
    report(kKeyPrompt);
    console_.wait_for_key();
    report("\r\n");
  }
  try {
    restore_start_up_mode();
  } catch (const HostStopped&) {
    // The host ended the run during the key wait: there is no display left to restore.
  }
  return kErrorExitCode;
}

void RunTime::restore_start_up_mode() {
  if (adapter_.mode() != start_up_mode_) adapter_.set_mode(start_up_mode_);
}

void RunTime::endProgram() {
  files_.close_all();
  restore_start_up_mode();
  throw ProgramEnded{};
}

Segment RunTime::allocateArray(CodeAddress from, std::int16_t lower, std::int16_t upper,
                               std::int16_t element_size) {
  const std::int32_t elements = static_cast<std::int32_t>(upper) - lower + 1;
  if (elements <= 0 || element_size <= 0) raise(RunTimeErrorCode::IllegalFunctionCall, from);
  const auto block = memory_.allocate(static_cast<std::uint32_t>(elements * element_size));
  if (!block) raise(RunTimeErrorCode::OutOfMemory, from);
  return *block;
}

void RunTime::setScreenMode(CodeAddress from, std::int16_t mode) {
  if (mode == kGraphicsMode) {
    if (!adapter_.has_graphics_mode()) raise(RunTimeErrorCode::IllegalFunctionCall, from);
    adapter_.set_mode(VideoMode::Graphics320x200);
    teletype_.home();
  } else if (mode == kTextMode) {
    // Leaving mode 13 keeps its 40 columns; a text mode keeps its own width.
    adapter_.set_mode(adapter_.mode() == VideoMode::Text80x25 ? VideoMode::Text80x25 : VideoMode::Text40x25);
    teletype_.home();
  } else {
    raise(RunTimeErrorCode::IllegalFunctionCall, from);
  }
}

void RunTime::clearScreen(CodeAddress) {
  adapter_.clear_screen();
  teletype_.home();
}

void RunTime::setTextSize(CodeAddress from, std::int16_t columns, std::int16_t rows) {
  const bool graphics = adapter_.mode() == VideoMode::Graphics320x200;
  if (rows != 25 || (columns != 40 && columns != 80) || (graphics && columns != 40)) {
    raise(RunTimeErrorCode::IllegalFunctionCall, from);
  }
  if (graphics) return;
  adapter_.set_mode(columns == 80 ? VideoMode::Text80x25 : VideoMode::Text40x25);
  teletype_.home();
}

void RunTime::openBinaryFile(CodeAddress from, std::string_view name, std::int16_t file_number) {
  try {
    files_.open_binary(name, file_number);
  } catch (const FileError& error) {
    raise(error.code, from);
  }
}

void RunTime::getFromFile(CodeAddress from, std::int16_t file_number, std::string& text) {
  std::vector<std::uint8_t> bytes(text.size());
  try {
    files_.read(file_number, bytes);
  } catch (const FileError& error) {
    raise(error.code, from);
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<char>(bytes[i]);
}

std::int16_t RunTime::firstCharCode(CodeAddress from, const std::string& text) {
  if (text.empty()) raise(RunTimeErrorCode::IllegalFunctionCall, from);
  return static_cast<std::uint8_t>(text.front());
}

void RunTime::closeFile(CodeAddress from, std::int16_t file_number) {
  try {
    files_.close(file_number);
  } catch (const FileError& error) {
    raise(error.code, from);
  }
}

// A length that would run past the block (or video window) the data is loaded
// into is refused as a bad file before any data is read (logo_pair.h).
void RunTime::loadMemoryImage(CodeAddress from, std::string_view name, std::uint16_t offset, bool offset_given) {
  ReadableFile file;
  try {
    file = files_.open_for_reading(name);
  } catch (const FileError& error) {
    raise(error.code, from);
  }
  // A read that fails at the device level leaves a short file, which is a bad one.
  const auto read_or_short = [&file](std::span<std::uint8_t> bytes) -> std::size_t {
    try {
      return file.read(bytes);
    } catch (const FileError&) {
      return 0;
    }
  };
  std::array<std::uint8_t, kMemoryImageHeaderBytes> bytes{};
  const std::span<const std::uint8_t> header = std::span(bytes).first(read_or_short(bytes));
  const std::optional<MemoryImageHeader> saved = decode_memory_image_header(header);
  if (!saved) raise(RunTimeErrorCode::BadFileMode, from);
  const Segment segment = offset_given ? byteAccess().byteAccessBase() : saved->segment;
  const std::uint16_t start = offset_given ? offset : saved->offset;
  const LinearAddress destination = linear_address(segment, start);
  if (refusal_of_header(header, memory_.writable_extent(destination))) raise(RunTimeErrorCode::BadFileMode, from);
  const std::uint16_t length = saved->length;

  std::vector<std::uint8_t> data(length);
  const std::size_t got = read_or_short(data);
  for (std::size_t i = 0; i < got; ++i) memory_.write(destination + static_cast<LinearAddress>(i), data[i]);
  if (got != length) raise(RunTimeErrorCode::BadFileMode, from);
  if (!file.close()) raise(RunTimeErrorCode::PathFileAccessError, from);
}

float RunTime::timerSeconds() {
  return static_cast<float>(static_cast<double>(time_of_day_.hundredths()) / 100.0);
}

}  // namespace relief
