// The timing record and its text form.
#include "tools/play/timing_log.h"

#include <cinttypes>
#include <cstdio>

namespace relief::tool {

namespace {
// Counts from the clock's own epoch, not from the start of the run: subtract the value on the
// "start" line to get a time within the run.
std::string nanoseconds(TimingLog::Clock::time_point when) {
  return std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count());
}

// Eight digits and the closing zero fill the nine bytes exactly. Short values are padded, so
// 0x1a2b prints as "00001a2b".
std::string hex_crc(std::uint32_t crc) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08" PRIx32, crc);
  return digits;
}
}  // namespace

void TimingLog::run_started(Clock::time_point origin) {
  const std::lock_guard lock(mutex_);
  events_.push_back({Kind::Start, 0, origin, {}});
}

void TimingLog::run_ended(Clock::time_point when) {
  const std::lock_guard lock(mutex_);
  events_.push_back({Kind::End, 0, when, {}});
}

void TimingLog::retrace_started(const FrameView& frame, Clock::time_point due, Clock::time_point reached) {
  // Taken before the lock: the mutex guards events_, while crcs_ belongs to one thread, so an
  // event from the other thread never waits for a CRC.
  const FrameCrcs crcs = crcs_.next(frame);
  const std::lock_guard lock(mutex_);
  // The due time goes first and the reached time second, the order in which text() prints them.
  events_.push_back({Kind::Retrace, frame.retrace_number, due, reached, crcs.screen, crcs.dac});
}

void TimingLog::presented(std::uint64_t retrace_number, Clock::time_point when) {
  const std::lock_guard lock(mutex_);
  events_.push_back({Kind::Present, retrace_number, when, {}});
}

std::string TimingLog::text() const {
  // Held until the text is complete, since an event added meanwhile could move the vector's
  // storage under the loop.
  const std::lock_guard lock(mutex_);
  std::string text;
  for (const Event& event : events_) {
    switch (event.kind) {
      case Kind::Start: text += "start " + nanoseconds(event.first); break;
      case Kind::End: text += "end " + nanoseconds(event.first); break;
      case Kind::Retrace:
        text += "retrace " + std::to_string(event.number) + " " + nanoseconds(event.first) + " " +
                nanoseconds(event.second) + " " + hex_crc(event.screen_crc) + " " + hex_crc(event.dac_crc);
        break;
      case Kind::Present: text += "present " + std::to_string(event.number) + " " + nanoseconds(event.first); break;
    }
    text += '\n';
  }
  return text;
}

}  // namespace relief::tool
