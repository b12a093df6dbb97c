// The run-time library: the services the intro calls, its start-up and its
// two ways out (orderly end and the error report).
#pragma once

#include <functional>

#include "platform/clock/emulated_clock.h"
#include "platform/dos/console.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/real_mode_memory.h"
#include "platform/interfaces/run_time_services.h"
#include "platform/vga/bios_teletype.h"
#include "platform/vga/vga_adapter.h"

namespace relief {

// The time of day that the emulated machine's clock stands for.
class TimeOfDay {
 public:
  // `seconds_at_zero` is the time of day at emulated time 0.
  TimeOfDay(const EmulatedClock& clock, double seconds_at_zero);
  // Whole hundredths since midnight, restarting at midnight.
  std::int64_t hundredths() const;

 private:
  const EmulatedClock& clock_;
  EmulatedTime ticks_at_zero_;
};

class RunTime final : public RunTimeServices {
 public:
  using Program = std::function<void(RunTimeServices&, PortIo&)>;

  // The error report goes to `console` and, through `teletype`, to the screen.
  RunTime(VgaAdapter& adapter, RealModeMemory& memory, DosFiles& files, Console& console,
          const TimeOfDay& time_of_day, BiosTeletype& teletype);

  // Runs a program to its end; returns the exit code (0, or 255 after an error
  // report). A HostStopped out of the clock ends it at once with 0.
  int run(const Program& program);

  Segment allocateArray(CodeAddress from, std::int16_t lower, std::int16_t upper,
                        std::int16_t element_size) override;
  void setScreenMode(CodeAddress from, std::int16_t mode) override;
  void clearScreen(CodeAddress from) override;
  void setTextSize(CodeAddress from, std::int16_t columns, std::int16_t rows) override;
  void openBinaryFile(CodeAddress from, std::string_view name, std::int16_t file_number) override;
  void getFromFile(CodeAddress from, std::int16_t file_number, std::string& text) override;
  std::int16_t firstCharCode(CodeAddress from, const std::string& text) override;
  void closeFile(CodeAddress from, std::int16_t file_number) override;
  void loadMemoryImage(CodeAddress from, std::string_view name, std::uint16_t offset, bool offset_given) override;
  float timerSeconds() override;
  [[noreturn]] void endProgram() override;

 private:
  void restore_start_up_mode();
  int report_error(int error_number, CodeAddress where);
  void report(std::string_view text);

  VgaAdapter& adapter_;
  RealModeMemory& memory_;
  DosFiles& files_;
  Console& console_;
  const TimeOfDay& time_of_day_;
  BiosTeletype& teletype_;
  VideoMode start_up_mode_;
};

}  // namespace relief
