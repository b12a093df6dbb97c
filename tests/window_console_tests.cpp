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
  CapturedStdout() : file_(std::tmpfile()), saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    dup2(fileno(file_), STDOUT_FILENO);
  }
  ~CapturedStdout() {
    restore();
    std::fclose(file_);
  }
  std::string text() {
    restore();
    std::string text;
    std::rewind(file_);
    for (int c = std::fgetc(file_); c != EOF; c = std::fgetc(file_)) text += static_cast<char>(c);
    return text;
  }

 private:
  void restore() {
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
  SilentTerminal() { EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0); }
  ~SilentTerminal() {
    close(fds_[0]);
    close_writing_end();
  }
  int input() const { return fds_[0]; }
  void type(char key) { EXPECT_EQ(write(fds_[1], &key, 1), 1); }
  void close_writing_end() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

 private:
  int fds_[2] = {-1, -1};
};

// Does `act` again and again on another thread until the wait has ended.
void wait_while(WindowConsole& console, const std::function<void()>& act) {
  std::atomic<bool> waiting{true};
  std::thread actor([&] {
    while (waiting.load()) {
      act();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  console.wait_for_key();
  waiting.store(false);
  actor.join();
}

TEST(WindowConsoleKeyWait, EndsOnAKeyInTheWindow) {
  SilentTerminal terminal;
  KeyRelay keys;
  WindowConsole console(keys, terminal.input());
  wait_while(console, [&keys] { keys.press(); });
  EXPECT_FALSE(keys.closed());
}

TEST(WindowConsoleKeyWait, EndsOnAKeyInTheTerminalAndTakesIt) {
  SilentTerminal terminal;
  KeyRelay keys;
  WindowConsole console(keys, terminal.input());
  std::atomic<bool> typed{false};
  wait_while(console, [&] {
    if (!typed.exchange(true)) terminal.type('k');
  });
  char left = 0;
  EXPECT_EQ(fcntl(terminal.input(), F_SETFL, O_NONBLOCK), 0);
  EXPECT_EQ(read(terminal.input(), &left, 1), -1) << "the key was read";
}

TEST(WindowConsoleKeyWait, EndsWhenTheHostEndsTheRunOrTheTerminalsInputEnds) {
  {
    SilentTerminal terminal;
    KeyRelay keys;
    WindowConsole console(keys, terminal.input());
    wait_while(console, [&keys] { keys.close(); });
  }
  {
    SilentTerminal terminal;
    KeyRelay keys;
    WindowConsole console(keys, terminal.input());
    terminal.close_writing_end();
    console.wait_for_key();
  }
}

}  // namespace
}  // namespace relief
