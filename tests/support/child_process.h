// Runs a program of ours as a child process, the way a user would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace relief::test {

struct ChildResult {
  int exit_code;  // -1 when it did not exit normally
  std::string out;
  std::string err;
  int signal = 0;          // the signal that ended it, if one did
  bool timed_out = false;  // killed at the deadline
};

// Standard input is /dev/null; standard output and error are captured.
ChildResult run_child(const std::vector<std::string>& argv, const std::filesystem::path& working_dir);

// What else a child gets: environment variables set or removed, another
// standard input, and something to do to it while it runs.
struct ChildSetup {
  std::vector<std::pair<std::string, std::string>> set_env;
  std::vector<std::string> unset_env;
  int stdin_fd = -1;   // /dev/null when negative
  int stdout_fd = -1;  // captured when negative
  std::function<void(pid_t)> while_running;
  // A child still running this long after while_running returns is killed.
  std::chrono::milliseconds deadline{60'000};
};

ChildResult run_child(const std::vector<std::string>& argv, const std::filesystem::path& working_dir,
                      const ChildSetup& setup);

// How many file descriptors this process holds open now (to catch a leak).
int open_descriptors();

}  // namespace relief::test
