// The console that the run-time's error report writes to and waits on.
#pragma once

#include <termios.h>

#include <string_view>

namespace relief {

class Console {
 public:
  virtual ~Console() = default;
  // Text for standard output, written as it comes.
  virtual void write_text(std::string_view text) = 0;
  // True when standard input and standard output are both the console.
  virtual bool is_interactive() = 0;
  // Empties the keyboard buffer, waits for one key without echo, empties it again.
  virtual void wait_for_key() = 0;
};

// Standard output and the controlling terminal.
class TerminalConsole final : public Console {
 public:
  void write_text(std::string_view text) override;
  bool is_interactive() override;
  void wait_for_key() override;
};

// The terminal on `fd` in raw mode (no line editing, no echo, no signal keys)
// for as long as this lives; nothing happens when `fd` is not a terminal.
class RawTerminal {
 public:
  explicit RawTerminal(int fd);
  ~RawTerminal();
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  int fd_;
  bool active_ = false;
  termios saved_{};
};

}  // namespace relief
