// The window's console: the report on standard output, and the key wait
// that the terminal or the window ends.
#include "platform/hosts/window/window_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <cstdio>
#include <thread>

#include "platform/dos/error_report.h"

namespace relief {
namespace {

// Standard output goes to a file while this lives.
class CapturedStdout {
 public:
  // The member order matters: the file is opened first, then a duplicate of the real standard
  // output is kept for going back.
  CapturedStdout() : file_(std::tmpfile()), saved_(dup(STDOUT_FILENO)) {
    // Text still in the buffer belongs to the old output; without the flush it would end up in the
    // file.
    std::fflush(stdout);
    dup2(fileno(file_), STDOUT_FILENO);
  }
  ~CapturedStdout() {
    // Must come before the close, because restoring flushes standard output into the file.
    restore();
    std::fclose(file_);
  }
  std::string text() {
    // Ends the capture, so the text is flushed into the file and later test messages reach the
    // real output.
    restore();
    std::string text;
    std::rewind(file_);
    for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) text += static_cast<char>(c);
    return text;
  }

 private:
  void restore() {
    // A negative descriptor means it was done already, so text() and the destructor may both call
    // this.
    if (saved_ < 0) return;
    std::fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_;
};

TEST(WindowConsole, TheReportGoesToStandardOutputAsItComes) {
  KeyRelay keys;
  WindowConsole console(keys);
  const std::string report = format_error_report(53, {0x1000, 0x0080});
  CapturedStdout out;
  console.write_text(report);
  EXPECT_EQ(out.text(), report);
}

// A terminal that no key comes from unless the test writes one.
class SilentTerminal {
 public:
  // A pipe stands in for the terminal: a read on it blocks while it is empty and the writing end
  // is open.
  SilentTerminal() { EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0); }
  ~SilentTerminal() {
    close(fds_[0]);
    close_writing_end();
  }
  int input() const { return fds_[0]; }
  void type(char key) { EXPECT_EQ(write(fds_[1], &key, 1), 1); }
  void close_writing_end() {
    if (fds_[1] >= 0) close(fds_[1]);
    // Marks the end as closed, so the destructor does not close it a second time after a test has.
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// Calls `act` with its round (1, 2, ...) every 5 ms on another thread while
// the console waits for a key; returns the round in which the wait ended. A
// wait that ends before the round that gives it its key is a fault.
int round_the_wait_ended_in(WindowConsole& console, const std::function<void(int round)>& act) {
  std::atomic<bool> waiting{true};
  std::atomic<int> round{0};
  std::thread actor([&] {
    while (waiting.load()) {
      act(++round);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  console.wait_for_key();
  const int ended_in = round.load();
  waiting.store(false);
  actor.join();
  return ended_in;
}

TEST(WindowConsoleKeyWait, EndsOnWhatEndsItAndNotBefore) {
  constexpr int kEndingRound = 3;
  struct Case {
    const char* what;
    std::function<void(int round, KeyRelay& keys, SilentTerminal& terminal)> act;
  };
  const Case cases[] = {
      // Pressed again and again: one press before the wait had begun would be emptied with the buffer.
      {"a key in the window",
       [](int round, KeyRelay& keys, SilentTerminal&) {
         if (round >= kEndingRound) keys.press();
       }},
      {"a key in the terminal",
       [](int round, KeyRelay&, SilentTerminal& terminal) {
         if (round == kEndingRound) terminal.type('k');
       }},
      {"the host ending the run",
       [](int round, KeyRelay& keys, SilentTerminal&) {
         if (round == kEndingRound) keys.close();
       }},
      {"the end of the terminal's input",
       [](int round, KeyRelay&, SilentTerminal& terminal) {
         if (round == kEndingRound) terminal.close_writing_end();
       }},
  };
  for (const Case& c : cases) {
    SilentTerminal terminal;
    KeyRelay keys;
    WindowConsole console(keys, terminal.input());
    keys.press();  // before the wait: it ends nothing
    const int ended_in =
        round_the_wait_ended_in(console, [&](int round) { c.act(round, keys, terminal); });
    EXPECT_GE(ended_in, kEndingRound) << c.what << ": the wait ended before it";
    char left = 0;
    EXPECT_EQ(fcntl(terminal.input(), F_SETFL, O_NONBLOCK), 0);
    EXPECT_LE(read(terminal.input(), &left, 1), 0) << c.what << ": a key was left unread";
  }
}

}  // namespace
}  // namespace relief
