// The console that the run-time's error report writes to and waits on. Every
// part has a default, so the base class is the console of a run that nobody
// watches: its text goes nowhere and no key is ever awaited.
#pragma once

#include <string_view>

namespace relief {

class Console {
 public:
  virtual ~Console() = default;
  // Text for standard output, written as it comes.
  virtual void write_text(std::string_view) {}
  // True when standard input and standard output are both the console: only
  // then does the report wait for a key.
  virtual bool is_interactive() { return false; }
  // Empties the keyboard buffer, waits for one key without echo, empties it again.
  virtual void wait_for_key() {}
};

}  // namespace relief
