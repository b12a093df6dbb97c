// The terminal taken over for a run and given back as it was: the alternate
// screen, the cursor hidden, no echo and no line editing while it plays; on
// every way out (the run's end, a stop, an error) its mode set back exactly,
// its pictures cleared, the user's screen shown again.
#pragma once

#include <termios.h>

#include <stdexcept>
#include <string>

#include "platform/hosts/terminal/terminal_picture.h"
#include "platform/posix/file_descriptor.h"

namespace relief {

// A terminal that cannot play: not a terminal, one that cannot draw, too small.
class TerminalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The smallest terminal the picture is worth drawing in.
inline constexpr int kMinimumColumns = 40;
inline constexpr int kMinimumRows = 12;

class TerminalSession {
 public:
  // The terminal on `output_fd`; keys come from `input_fd` when it is that
  // terminal too. Throws TerminalError when it cannot play there.
  TerminalSession(int input_fd, int output_fd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The terminal opened again for this session alone, not blocking, so that
  // no other user of standard output sees its mode change.
  int output_fd() const { return output_.get(); }
  // The descriptor keys come from; -1 when input is not the terminal.
  int input_fd() const { return input_fd_; }
  TerminalSize size() const;

  // What to send before the screen is given back (a protocol's own clearing).
  void set_farewell(std::string bytes) { farewell_ = std::move(bytes); }

 private:
  void send(std::string_view bytes) const;

  int terminal_fd_;
  int input_fd_ = -1;
  FileDescriptor output_;
  termios saved_{};
  std::string farewell_;
};

}  // namespace relief
