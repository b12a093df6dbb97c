// The terminal taken over for a run and given back as it was: the alternate
// screen, the cursor hidden, no echo and no line editing while it plays; on
// every way out (the run's end, a stop, an error, a suspension) its mode set
// back exactly, its pictures cleared, the user's screen shown again. A
// terminal that takes no output (a stalled link, XOFF) does not keep it: what
// it has not taken of the picture is dropped and output started again, so
// that the way back still reaches it.
#pragma once

#include <termios.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/hosts/terminal/fault_rescue.h"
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

  // What to send before the screen is given back (a protocol's own
  // clearing), and what instead once a picture was cut off part way.
  void set_farewell(std::string bytes, std::string after_cut_off);
  // The last picture was not all sent: the way back ends it first.
  void picture_cut_off() { cut_off_ = true; }

  // Gives the terminal back for a suspension (SIGTSTP) ...
  void suspend();
  // ... and takes it over again on the continuation: the caller draws it all again.
  void resume();

 private:
  void take_over();
  void give_back();
  bool send(std::string_view bytes) const;

  int terminal_fd_;
  int input_fd_ = -1;
  FileDescriptor output_;
  termios saved_{};
  termios playing_{};
  std::string farewell_;
  std::string farewell_after_cut_off_;
  bool cut_off_ = false;
  bool given_back_ = false;
  std::optional<FaultRescue> rescue_;
};

}  // namespace relief
